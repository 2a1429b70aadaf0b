/*
 * Runs the Ghostscript probe and shows the installation help only when no Ghostscript answers. The
 * probe's finished() always lands in onProbed: before start() the verdict is parked in m_verdict
 * and replayed by start() through the event loop, after start() it goes straight to onVerdict. A
 * found Ghostscript ends the check at once, otherwise the help dialog opens and its answer ends
 * it. Each dialog or browser call runs through tryStep, so a throw still yields failed() and then
 * finished().
 */
#include "install/StartupCheck.h"

#include "install/GhostscriptProbe.h"
#include "platform/desktop/DesktopServices.h"
#include "platform/text/SystemErrorText.h"

#include <QPointer>

#include <exception>
#include <utility>

StartupCheck::StartupCheck(MessagePresenter &dialogs, UrlOpener &urls, InstallationHelp help,
                           QObject *parent)
    : QObject(parent), m_dialogs(dialogs), m_urls(urls), m_help(std::move(help)),
      m_probe(new GhostscriptProbe(this))
{
    connect(m_probe, &GhostscriptProbe::finished, this, &StartupCheck::onProbed);
}

StartupCheck::~StartupCheck() = default;

void StartupCheck::probeAhead(const QStringList &probeCandidates)
{
    if (m_probeStarted)
        return;
    m_probeStarted = true;
    m_probe->start(probeCandidates);
}

void StartupCheck::start(const QStringList &probeCandidates)
{
    if (m_running)
        return;
    m_running = true;
    // No probeAhead() came first: the probe starts now, and because m_running is already true its
    // verdict goes straight on to onVerdict.
    if (!m_probeStarted) {
        probeAhead(probeCandidates);
        return;
    }
    // A verdict that came ahead goes on after start() has returned, as one
    // that comes later does.
    if (m_verdict)
        QMetaObject::invokeMethod(
            this, [this] { onVerdict(*std::exchange(m_verdict, std::nullopt)); },
            Qt::QueuedConnection);
}

void StartupCheck::onProbed(bool installed)
{
    // Before start() nothing may be shown, so the verdict only waits.
    if (!m_running) {
        m_verdict = installed;
        return;
    }
    onVerdict(installed);
}

void StartupCheck::onVerdict(bool installed)
{
    m_found = installed;
    if (installed) {
        finish();
        return;
    }
    offerHelp();
}

void StartupCheck::offerHelp()
{
    // The check goes on from the answer; until then it is running.
    const QPointer<StartupCheck> self(this);
    tryStep([this, self] {
        m_dialogs.open(m_help.dialog(), [self](MessageDialog::Button button) {
            // The dialog may answer after this object is gone; the guard then drops the answer.
            if (self)
                self->onHelpAnswered(button);
        });
    });
}

void StartupCheck::onHelpAnswered(MessageDialog::Button button)
{
    // finish() only on success: a throwing step has already finished the check inside tryStep, and
    // calling it again would emit finished() twice.
    if (tryStep([this, button] {
            if (button == MessageDialog::Button::Action)
                m_urls.showUrl(m_help.page());
        }))
        finish();
}

bool StartupCheck::tryStep(const std::function<void()> &step)
{
    QString reason;
    try {
        step();
        return true;
    } catch (const std::exception &error) {
        // An exception that is no std::exception leaves the reason empty, yet failed() and
        // finished() still follow.
        reason = FailureText(error);
    } catch (...) {
    }
    emit failed(reason);
    finish();
    return false;
}

void StartupCheck::finish()
{
    m_running = false;
    emit finished();
}
