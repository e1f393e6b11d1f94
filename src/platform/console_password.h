#pragma once

#include <QString>

namespace qm {

// The first line of standard input, without its line end, for the
// command-line tools that take the login password; not echoed when
// standard input is a terminal (a prompt then goes to standard error).
QString readPasswordLine();

}  // namespace qm
