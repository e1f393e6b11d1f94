/*
 * Keeps one hash from (group, item) pairs to commands. A repeated bind overwrites the entry, and
 * run calls only a found, non-empty command, so unbound items and empty commands are ignored.
 */
#include "shell/menu_dispatch.h"

namespace qm {

void MenuDispatch::bind(int group, int item, Command command)
{
    commands_.insert({group, item}, std::move(command));
}

bool MenuDispatch::isBound(int group, int item) const
{
    return commands_.contains({group, item});
}

void MenuDispatch::run(int group, int item) const
{
    const auto found = commands_.constFind({group, item});
    if (found != commands_.constEnd() && *found)
        (*found)();
}

}  // namespace qm
