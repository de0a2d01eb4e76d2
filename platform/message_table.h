#pragma once
// Numbered message texts. Each program (and the orbit library) has its own table;
// errors the user must see are looked up by number so that the texts live in one
// place per program.

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <map>
#include <utility>

namespace platform {

class MessageTable {
public:
    MessageTable() = default;
    MessageTable(std::initializer_list<std::pair<const int, QString>> entries) : m_texts(entries) {}

    void add(int id, const QString& text) { m_texts[id] = text; }
    bool contains(int id) const { return m_texts.count(id) != 0; }
    // The text with %1, %2 … replaced by the arguments; an unknown number gives
    // "Message N" so that a missing entry is visible rather than silent.
    QString text(int id, const QStringList& args = {}) const;

private:
    std::map<int, QString> m_texts;
};

} // namespace platform
