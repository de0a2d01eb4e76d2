/*
 * Reads one of the shared site options at a time from an argument list. The caller offers each
 * argument here first and handles it itself when 0 comes back.
 */
#include "site_options.h"

namespace site {

int takeSiteOption(const QStringList& args, qsizetype i, BuildOptions& options, QString* why) {
    const QString& a = args[i];
    if (a == QLatin1String("--hide-location")) {
        options.hideLocation = true;
        return 1;
    }
    if (a != QLatin1String("--title") && a != QLatin1String("--keep") &&
        a != QLatin1String("--log-days"))
        return 0;
    if (i + 1 >= args.size()) {
        *why = QStringLiteral("%1 needs a value").arg(a);
        return -1;
    }
    const QString& value = args[i + 1];
    if (a == QLatin1String("--title")) {
        options.title = value;
        return 2;
    }
    bool ok = false;
    // One parse serves both numeric options; text such as "12x" fails toInt and is refused by the
    // range checks below.
    const int n = value.toInt(&ok);
    if (a == QLatin1String("--keep")) {
        // A value outside 1 to 10000, or one that is not a number, is refused.
        if (!ok || n < 1 || n > 10000) {
            *why = QStringLiteral("--keep takes 1 to 10000 pictures");
            return -1;
        }
        options.keep = n;
    } else {
        if (!ok || n < 1 || n > 60) {
            *why = QStringLiteral("--log-days takes 1 to 60 days");
            return -1;
        }
        options.logDays = n;
    }
    return 2;
}

} // namespace site
