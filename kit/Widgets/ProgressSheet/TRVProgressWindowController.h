#pragma once

#include "NotificationCenter/NotificationCenter.h"
#include "ProgressSheet/TRVProgressDescriptor.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class OperationQueue;
class QTimer;
class TRVProgressWindow;

// Runs a long operation's work on its own operation queue while a progress sheet hangs on the
// document window, and ends the sheet and calls the completion on the main thread once the queue
// has become empty. The sheet shows the top of a stack of progress descriptors, which the work
// writes as it advances; the progress notifications push, update and pop descriptors for code
// that does not hold the controller.
//
// Made with create() and held by a std::shared_ptr; the completion may drop the caller's last
// reference, the controller lives on until its completion pass has ended. Everything except the
// queue's blocks runs on the main thread.
class TRVProgressWindowController : public QObject, public std::enable_shared_from_this<TRVProgressWindowController>
{
    Q_OBJECT

public:
    using CompletionBlock = std::function<void(bool cancelled)>;

    // Its window is the standard progress window, built on first use.
    static std::shared_ptr<TRVProgressWindowController> create();
    ~TRVProgressWindowController() override;

    // Start a run: empty the stack, push one new descriptor and answer it. A null title is the
    // localized default title; the info text is the title followed by "…".
    std::shared_ptr<TRVProgressDescriptor> setupAsIndeterminateWithTitleAllowCancel(const QString& title,
                                                                                    bool allowCancel);
    std::shared_ptr<TRVProgressDescriptor> setupAsDeterminateWithTitleMinValueMaxValueInitialValueAllowCancel(
        const QString& title, double minValue, double maxValue, double initialValue, bool allowCancel);

    // Shows the window as a sheet on the window while the queue has work and calls the block with
    // the cancelled flag when it has none left. With an empty queue it logs a warning and calls the
    // block with false at once.
    void beginProgressSheetForWindowCompletionHandler(QWidget* window, CompletionBlock completionHandler);
    // The same as an application-modal window; returns once the work is done.
    void showProgressWindowWithCompletionHandler(CompletionBlock completionHandler);
    // A free window, and its removal.
    void showProgressWindow();
    void hideProgressWindow();

    // Marks every descriptor cancelled and drops the blocks that have not started; a running block
    // runs on and sees its descriptor's isCancelled.
    void cancel();

    void addProgressDescriptor(const std::shared_ptr<TRVProgressDescriptor>& descriptor);
    void removeProgressDescriptor(const std::shared_ptr<TRVProgressDescriptor>& descriptor);
    void removeAllProgressDescriptors();
    std::shared_ptr<TRVProgressDescriptor> currentProgressDescriptor() const;
    int progressDescriptorCount() const { return int(m_progressDescriptors.size()); }

    // Sets the window's bar, texts and Cancel button from the current descriptor.
    void updateGUI();

    OperationQueue& operationQueue() { return *m_opQueue; }
    CompletionBlock completionBlock() const;
    void setCompletionBlock(CompletionBlock completionBlock);
    bool closeWindowOnCompletion() const { return m_closeWindowOnCompletion; }

    // The window, built on first request.
    TRVProgressWindow* window();
    bool isWindowLoaded() const { return !m_window.isNull(); }
    // Whether the progress notifications are being followed.
    bool isObservingNotifications() const { return m_shouldProcessNotfications; }

Q_SIGNALS:
    // The stack changed, and with it possibly the current descriptor.
    void currentProgressDescriptorChanged();

private:
    struct PassKey {};

public:
    explicit TRVProgressWindowController(PassKey);

private:
    enum class Presentation { None, Sheet, Modal, Free };

    void windowDidLoad();
    void operationCountChanged(int operationCount);
    void startObservingNotifications();
    void stopObservingNotifications();
    void handleCompletion();
    void endPresentation();
    void onUpdateNotification(const Notification& notification);
    static std::shared_ptr<TRVProgressDescriptor> descriptorOf(const Notification& notification,
                                                               const std::vector<std::shared_ptr<TRVProgressDescriptor>>& stack);

    QPointer<TRVProgressWindow> m_window;
    QTimer* m_refreshTimer = nullptr;
    std::vector<std::shared_ptr<TRVProgressDescriptor>> m_progressDescriptors;
    std::shared_ptr<OperationQueue> m_opQueue;
    bool m_closeWindowOnCompletion = true;
    bool m_shouldProcessNotfications = false;
    bool m_isCancelled = false;
    Presentation m_presentation = Presentation::None;
    mutable std::mutex m_completionMutex;
    CompletionBlock m_completionBlock;   // guarded by m_completionMutex
    // Where the bar as laid out ends (before the Cancel button), with or without the image.
    int m_defaultProgressIndicatorRight = 0;
    NotificationObserver m_beginObserver;
    NotificationObserver m_updateObserver;
    NotificationObserver m_endObserver;
};
