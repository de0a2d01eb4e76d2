#include "message_table.h"

#include <QStringList>

namespace platform {

QString MessageTable::text(int id, const QStringList& args) const {
    const auto it = m_texts.find(id);
    QString t = it == m_texts.end() ? QStringLiteral("Message %1").arg(id) : it->second;
    // Substituted in one pass so that an argument containing "%2" is not expanded again.
    QString out;
    out.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == QLatin1Char('%') && i + 1 < t.size() && t[i + 1].isDigit() &&
            t[i + 1] != QLatin1Char('0')) {
            const int n = t[i + 1].digitValue();
            if (n <= args.size()) {
                out += args[n - 1];
                ++i;
                continue;
            }
        }
        out += t[i];
    }
    return out;
}

} // namespace platform
