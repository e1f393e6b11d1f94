// Speed of the lunar calendar: one set of four pillars, and one month of the
// calendar window computed and painted.
#include "platform/calendar/lunar_calendar.h"
#include "platform/widgets/lunar_month_calendar.h"

#include <QImage>
#include <QPainter>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

// Four pillars for moments spread over the whole range; goal ≤ 50 µs each.
void BM_FourPillars(benchmark::State &state)
{
    std::vector<QDateTime> moments;
    for (QDate day(1900, 1, 1); day.year() <= 2100; day = day.addDays(37))
        moments.emplace_back(day, QTime((day.day() * 7) % 24, day.day(), 0));
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qm::lunar::fourPillars(moments[next]));
        next = (next + 1) % moments.size();
    }
}
BENCHMARK(BM_FourPillars);

// Moving to another month and painting it at the window's size; goal ≤ 16 ms.
void BM_PaintMonth(benchmark::State &state)
{
    qm::LunarMonthCalendar calendar;
    calendar.resize(365, 262);
    calendar.setToday(QDate(2024, 2, 10));
    QImage image(calendar.size(), QImage::Format_ARGB32_Premultiplied);
    int month = 0;
    for (auto _ : state) {
        calendar.setDate(QDate(1950 + month / 12, month % 12 + 1, 15));
        calendar.render(&image);
        benchmark::DoNotOptimize(image.constBits());
        month = (month + 1) % (150 * 12);
    }
}
BENCHMARK(BM_PaintMonth)->Unit(benchmark::kMillisecond);

}  // namespace
