// A second program on the station: "delete NAME" deletes a satellite through the
// Update menu's command, "index NAME" prints the satellite's slot (-1 when the
// database does not hold it). Exits 0 when the command was carried out.

#include "scripted_user_interface.h"

#include "platform/halvex_commands.h"
#include "skorval/include/skorval.h"
#include "tracking/ui/element_commands.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    if (argc != 3)
        return 2;
    const char* name = argv[2];
    if (std::strcmp(argv[1], "index") == 0) {
        std::printf("%d\n", SkorvalGetSatIndex(name));
        return 0;
    }
    if (std::strcmp(argv[1], "delete") == 0) {
        // The satellite must be there to be deleted: the table is the other's.
        if (SkorvalGetSatIndex(name) < 0)
            return 3;
        zenolt::test::ScriptedUserInterface ui;
        ui.select = name;
        skorval::setUserInterface(&ui);
        tracking::elementCommand(halvex::cmd::kDeleteSatellite);
        skorval::setUserInterface(nullptr);
        return SkorvalGetSatIndex(name) < 0 ? 0 : 1;
    }
    return 2;
}
