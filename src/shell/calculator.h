#pragma once

class QWidget;

namespace qm {

struct AppContext;

// Starts the desktop's calculator without waiting: the first of
// gnome-calculator, kcalc, galculator, qalculate-gtk, mate-calc and xcalc
// found on the PATH. With none found, says which package to install (OK
// only, no icon, default caption) over parent. A calculator that is found
// but fails to start is not reported.
void startCalculator(AppContext &context, QWidget *parent);

}  // namespace qm
