#pragma once

#include "CancellationToken.h"
#include "Clock.h"
#include "Result.h"
#include "UpdateEngineOptions.h"
#include "UpdateError.h"
#include "UpdatePresenting.h"
#include "UpdateRelease.h"
#include "UpdateTransfer.h"
#include "UpdaterControlling.h"
#include "UserDefaults.h"

#include <QCoroTask>
#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

class QTemporaryFile;
class UpdatePresentationDelegate;

// Vernel's own update engine: reads the release feed, offers a strictly newer release, and saves
// a download whose Ed25519 signature matches the built-in key in the user's download folder,
// where the user's package tools take over. It never runs anything it downloaded.
//
// Scheduled checks run once a day while automatic checks are on, counted from the last
// successful check (kept in the user defaults, so across restarts); a failed scheduled check is
// silent and tried again an hour later.
class UpdateEngine final : public UpdaterControlling {
    Q_OBJECT

public:
    static inline const QString automaticChecksKey = QStringLiteral("updates.automaticallyChecks");
    static inline const QString lastCheckKey = QStringLiteral("updates.lastCheckDate");

    // `wallClock` gives the current UTC date and time, `clock` does the waiting; `delegate` may
    // be null. `driver` shows what the engine finds (the program's windows, or a test's recorder).
    UpdateEngine(UpdateEngineOptions options, UserDefaults& defaults, Clock& clock,
                 std::function<QDateTime()> wallClock, UpdatePresentationDelegate* delegate,
                 std::unique_ptr<UpdatePresenting> driver, QObject* parent = nullptr);
    ~UpdateEngine() override;

    void startUpdater() override;
    bool canCheckForUpdates() const override;
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool enabled) override;
    void checkForUpdates() override;

    // The check behind both kinds; resumes when its result has been presented.
    QCoro::Task<> check(bool userInitiated);
    // Downloads, verifies and saves `release`; resumes when the outcome has been presented.
    QCoro::Task<> install(UpdateRelease release);

private:
    // The newest release after the installed one; none when the user is up to date.
    QCoro::Task<Result<std::optional<UpdateRelease>, UpdateError>> findUpdate();
    QCoro::Task<Result<QString, UpdateError>> downloadVerified(UpdateRelease release);
    Result<QString, UpdateError> moveIntoDownloads(QTemporaryFile& file,
                                                   const UpdateRelease& release) const;
    QCoro::Task<> runSchedule(CancellationToken token);
    std::chrono::milliseconds timeUntilScheduledCheck();
    void reschedule();
    void setBusy(bool busy);
    bool hasFeed() const;

    UpdateEngineOptions m_options;
    UserDefaults& m_defaults;
    Clock& m_clock;
    std::function<QDateTime()> m_wallClock;
    UpdatePresentationDelegate* m_delegate;
    std::unique_ptr<UpdatePresenting> m_driver;
    UpdateTransfer m_transfer;
    std::unique_ptr<CancellationSource> m_schedule;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QDateTime m_notBefore;
    bool m_started = false;
    bool m_busy = false;
};
