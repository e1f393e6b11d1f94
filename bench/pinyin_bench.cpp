#include "platform/pinyin/pinyin.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace {

// 10,000 names of one to two characters after a surname, deterministically
// spread over common surnames and given-name characters.
QStringList contactNames()
{
    const QString surnames = QStringLiteral("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤单区仇解查朴");
    const QString given = QStringLiteral("伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超秀兰霞平刚桂英华玉萍红娥玲芬燕彬鹏辉建国文斌");
    QStringList names;
    for (int i = 0; names.size() < 10000; ++i) {
        QString name = surnames.at(i % surnames.size());
        name += given.at((i * 7) % given.size());
        if (i % 3 != 0)
            name += given.at((i * 13 + 5) % given.size());
        names.append(name);
    }
    return names;
}

int countMatches(const QStringList &names, const QString &search)
{
    int matches = 0;
    for (const QString &name : names)
        matches += qm::Pinyin::instance().soundsLikePrefix(name, search) ? 1 : 0;
    return matches;
}

// A list search: every name compared with a surname.
void BM_ListSearchSurname(benchmark::State &state)
{
    const QStringList names = contactNames();
    for (auto _ : state)
        benchmark::DoNotOptimize(countMatches(names, QStringLiteral("张")));
    state.counters["matches"] = countMatches(names, QStringLiteral("张"));
}
BENCHMARK(BM_ListSearchSurname)->Unit(benchmark::kMillisecond);

// The slowest name-search step: a full name that matches nothing, so every
// name is compared.
void BM_NameSearchNoMatch(benchmark::State &state)
{
    const QStringList names = contactNames();
    for (auto _ : state)
        benchmark::DoNotOptimize(countMatches(names, QStringLiteral("欧阳修")));
}
BENCHMARK(BM_NameSearchNoMatch)->Unit(benchmark::kMillisecond);

// The reading table is built into the program: a fresh comparer's first
// comparison is all the loading there is.
void BM_FirstComparison(benchmark::State &state)
{
    for (auto _ : state) {
        const qm::Pinyin pinyin;
        benchmark::DoNotOptimize(pinyin.soundsLikePrefix(QStringLiteral("张三"), QStringLiteral("章")));
    }
}
BENCHMARK(BM_FirstComparison)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
