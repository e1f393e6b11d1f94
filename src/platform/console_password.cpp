/*
 * Reads one password line from standard input, switching terminal echo off only around the read
 * and restoring the saved settings afterwards. When standard input is not a terminal, it reads the
 * line plainly with no prompt.
 */
#include "platform/console_password.h"

#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace qm {

QString readPasswordLine()
{
    termios saved{};
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        std::cerr << "密码：" << std::flush;
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::cerr << '\n';
    }
    // Drops the carriage return left by a CRLF line end.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

}  // namespace qm
