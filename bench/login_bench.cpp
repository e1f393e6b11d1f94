// What a login costs and what a guesser pays per guess: the one key
// derivation, the login up to the main window on a data folder with a
// derived key, and opening a keyed file cold after the login (derived raw
// key) beside the old keying (each file's own derivation).
#include "app/main_window.h"
#include "app/user_files.h"
#include "platform/derived_key.h"
#include "platform/qt_services.h"
#include "platform/record_database.h"
#include "shell/app_context.h"
#include "shell/password_change.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString kPassword = QStringLiteral("一个不短的密码");

void BM_KeyDerivation(benchmark::State &state)
{
    const qm::KeyDerivation derivation = qm::KeyDerivation::fresh();
    for (auto _ : state)
        benchmark::DoNotOptimize(derivation.rawKey(kPassword));
    state.counters["MiB"] = double(derivation.memoryBytes >> 20);
    state.counters["passes"] = double(derivation.passes);
}
BENCHMARK(BM_KeyDerivation)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The program folder with its artwork and a data folder of empty user
// files keyed with a derived key.
struct ProgramFolder {
    ProgramFolder()
    {
        context.folders = qm::ProgramFolders::allIn(dir.path());
        context.services = services.services();
        QDir().mkpath(dir.filePath(QStringLiteral("pictures")));
        for (const QString &picture : QDir(QStringLiteral(QM_PROGRAM_DIR "/pictures")).entryList(QDir::Files))
            QFile::copy(QStringLiteral(QM_PROGRAM_DIR "/pictures/") + picture,
                        dir.filePath(QStringLiteral("pictures/")) + picture);
        ready = qm::createMissingUserFiles(context.dataFolder(), QString(), nullptr)
            && qm::changeDataPassword(context.database, context.dataFolder(), QString(), kPassword).outcome
                == qm::PasswordChangeResult::Changed;
    }
    QTemporaryDir dir;
    qm::QtServices services;
    qm::AppContext context;
    bool ready = false;
};

void BM_LoginToMainWindow(benchmark::State &state)
{
    ProgramFolder program;
    if (!program.ready) {
        state.SkipWithError("the data folder could not be made");
        return;
    }
    for (auto _ : state) {
        qm::MainWindow *window = qm::MainWindow::open(program.context, kPassword);
        if (!window) {
            state.SkipWithError("the login failed");
            return;
        }
        state.PauseTiming();
        delete window;
        program.context.database.closeAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoginToMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Opens a file made afresh before each opening, so that nothing of it is
// known yet: with the derived raw key (range 1) or the old way, from the
// password (range 0).
void BM_OpenKeyedFileCold(benchmark::State &state)
{
    const bool derived = state.range(0) == 1;
    const QString key = derived ? qm::KeyDerivation::fresh().rawKey(kPassword) : kPassword;
    QTemporaryDir dir;
    const QList<qm::FieldSpec> fields = {{QStringLiteral("标题"), qm::FieldType::Text}};
    int made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = dir.filePath(QStringLiteral("file%1").arg(++made));
        if (!qm::RecordDatabase::create(path, key, fields)) {
            state.SkipWithError("the file could not be made");
            return;
        }
        qm::RecordDatabase database;
        state.ResumeTiming();
        if (!database.open(path, key)) {
            state.SkipWithError("the file did not open");
            return;
        }
    }
}
BENCHMARK(BM_OpenKeyedFileCold)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
