#pragma once

#include <QHash>
#include <QPair>
#include <functional>

namespace qm {

// Binds the side menu's items, by (group, item) counted from 0, to commands.
class MenuDispatch {
public:
    using Command = std::function<void()>;

    // Binds a command; a second bind of the same item replaces the first.
    void bind(int group, int item, Command command);
    bool isBound(int group, int item) const;
    // Runs the bound command; an unbound item does nothing.
    void run(int group, int item) const;

private:
    QHash<QPair<int, int>, Command> commands_;
};

}  // namespace qm
