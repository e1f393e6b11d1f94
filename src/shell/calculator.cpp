#include "shell/calculator.h"

#include "shell/app_context.h"

namespace qm {

void startCalculator(AppContext &context, QWidget *parent)
{
    static const QStringList calculators = {
        QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),     QStringLiteral("galculator"),
        QStringLiteral("qalculate-gtk"),    QStringLiteral("mate-calc"), QStringLiteral("xcalc"),
    };
    const QString program = context.services.launcher->findExecutable(calculators);
    if (program.isEmpty()) {
        MessageRequest notFound;
        notFound.text = QStringLiteral("你的操作系统暂时找不到 calc.exe");
        context.services.messages->show(parent, notFound);
        return;
    }
    context.services.launcher->startDetached(program, {});
}

}  // namespace qm
