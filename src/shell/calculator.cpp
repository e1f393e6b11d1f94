/*
 * Starts the first calculator program the launcher finds from a fixed list, detached, or tells the
 * user which package to install.
 */
#include "shell/calculator.h"

#include "shell/app_context.h"

namespace qm {

void startCalculator(AppContext &context, QWidget *parent)
{
    static const QStringList calculators = {
        QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),     QStringLiteral("galculator"),
        QStringLiteral("qalculate-gtk"),    QStringLiteral("mate-calc"), QStringLiteral("xcalc"),
    };
    // The whole list goes to findExecutable; an empty result is taken to mean none was found.
    const QString program = context.services.launcher->findExecutable(calculators);
    if (program.isEmpty()) {
        context.services.messages->show(
            parent, MessageRequest::notice(QStringLiteral("没有找到计算器程序，请安装软件包 gnome-calculator 后再试。")));
        return;
    }
    context.services.launcher->startDetached(program, {});
}

}  // namespace qm
