#pragma once
// The options the site command and `receive --site` share.

#include "site_builder.h"

#include <QStringList>

namespace site {

inline constexpr const char* kSiteOptionsUsage =
    "[--title T] [--keep N] [--hide-location] [--log-days N]";

// Takes the site option at args[i] into options: the number of arguments
// taken (0 when args[i] is none of them), or -1 with the reason.
int takeSiteOption(const QStringList& args, qsizetype i, BuildOptions& options, QString* why);

} // namespace site
