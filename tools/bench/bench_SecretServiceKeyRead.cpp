// The cost of one read of the key from the Secret Service: the coordinator and the DeepL client
// each read it on every press. Run inside tools/test-session.sh.
#include "SecretServiceKeyStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    SecretServiceKeyStore store(QStringLiteral("merivault.Vernel.bench"));
    if (!store.save(QStringLiteral("bench-key:fx"))) {
        std::fprintf(stderr, "no Secret Service to read from\n");
        return 1;
    }
    const auto measure = [](auto&& operation, int runs) {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            operation();
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    };
    const double kept = measure([&] { (void)store.read(); }, 50);
    const double fresh = measure(
        [] { (void)SecretServiceKeyStore(QStringLiteral("merivault.Vernel.bench")).read(); }, 20);
    std::printf("key read, connection kept:  median %.2f ms\n", kept);
    std::printf("key read, fresh connection: median %.2f ms\n", fresh);
    (void)store.remove();
    return 0;
}
