#pragma once
// The orbit library's questions answered without a person: the satellite whose
// name is given is selected, every confirmation is accepted and the Elements
// dialog returns the given record.

#include "skorval/database_actions.h"
#include "skorval/user_interface.h"

#include <optional>
#include <string>
#include <vector>

namespace zenolt::test {

class ScriptedUserInterface : public skorval::UserInterface {
public:
    std::string select;
    std::optional<skorval::ElementsForm> form;

    std::optional<std::size_t> selectSatellite(const std::vector<std::string>& entries) override {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i] == select)
                return i;
        }
        return std::nullopt;
    }
    std::optional<skorval::ElementsForm>
    editElements(const skorval::ElementsForm&, skorval::ElementsMode,
                 const skorval::ElementsValidator& validate) override {
        if (!form || validate(*form) != 0)
            return std::nullopt;
        return form;
    }
    bool confirm(int, const QStringList&, skorval::MessageIcon) override { return true; }
};

} // namespace zenolt::test
