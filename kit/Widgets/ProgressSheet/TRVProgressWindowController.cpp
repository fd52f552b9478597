/*
 * Shows a progress window for work on an operation queue and calls a completion block when the
 * queue drains. A caller sets up a run, puts blocks on the queue and then begins a sheet or a
 * modal window; with an empty queue the begin call answers at once. The window shows the top of a
 * descriptor stack, which updateGUI copies into the widgets on a timer and when the stack changes.
 * The queue's count leads through operationCountChanged to handleCompletion, which closes the
 * window, calls the block and clears the stack.
 */
#include "ProgressSheet/TRVProgressWindowController.h"

#include "Bundle/Bundle.h"
#include "Dispatch/Dispatch.h"
#include "Dispatch/OperationQueue.h"
#include "ProgressSheet/PVProgressWindowController.h"
#include "ProgressSheet/TRVProgressWindow.h"

#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

const QString stringTable = QStringLiteral("TRVProgressWindow");
// The bar is an integer widget; a determinate range is spread over this many steps.
constexpr int determinateBarSteps = 10000;
// How often a shown window takes over what the work has written.
constexpr int refreshIntervalMilliseconds = 100;

QString defaultTitle()
{
    return Bundle::mainBundle().localizedString(QStringLiteral("DefaultTitle"), stringTable);
}

bool isBarIndeterminate(const QProgressBar& bar)
{
    return bar.minimum() == 0 && bar.maximum() == 0;
}

} // namespace

std::shared_ptr<TRVProgressWindowController> TRVProgressWindowController::create()
{
    auto controller = std::make_shared<TRVProgressWindowController>(PassKey{});
    // The controller owns the queue and the queue holds this observer, so a strong reference here
    // would keep both alive for ever.
    std::weak_ptr<TRVProgressWindowController> weakController = controller;
    // Called on the thread that changed the count. A rise on the main thread registers the
    // observers at once, so a notification posted by the first block is not missed. Everything
    // else goes to the main thread without waiting for it: a worker never waits for the main
    // thread, so the main thread may wait for the workers.
    controller->m_opQueue->setOperationCountObserver([weakController](int operationCount) {
        if (operationCount > 0 && Dispatch::isMainThread()) {
            if (const auto self = weakController.lock())
                self->operationCountChanged(operationCount);
            return;
        }
        Dispatch::runOnMainThread(
            [weakController, operationCount] {
                if (const auto self = weakController.lock())
                    self->operationCountChanged(operationCount);
            },
            false);
    });
    return controller;
}

TRVProgressWindowController::TRVProgressWindowController(PassKey)
    : m_opQueue(std::make_shared<OperationQueue>())
{
    m_progressDescriptors.push_back(std::make_shared<TRVProgressDescriptor>(defaultTitle(), QString(), false));
}

// The notification observers hold a bare this and go first; the count observer is cleared before
// the cancel, so emptying the queue reports nothing more. A pending completion block is dropped
// uncalled.
TRVProgressWindowController::~TRVProgressWindowController()
{
    stopObservingNotifications();
    m_opQueue->setOperationCountObserver(nullptr);
    m_opQueue->cancelAllOperations();
    if (m_opQueue->operationCount() > 0) {
        // A block is still running and may be waiting for the main thread: let a background thread
        // wait for it instead of this one.
        Dispatch::runInBackground([queue = std::move(m_opQueue)] {});
    }
    delete m_window.data();
}

// Builds the window on first use, and again if the last one was destroyed together with the window
// it was a sheet on: m_window is a QPointer and turns null by itself.
TRVProgressWindow* TRVProgressWindowController::window()
{
    if (!m_window) {
        m_window = new TRVProgressWindow;
        windowDidLoad();
    }
    return m_window;
}

void TRVProgressWindowController::windowDidLoad()
{
    // Taken before the first updateGUI, which may widen the bar over the Cancel button's place. As
    // laid out the bar starts at 100 and is 232 wide, so QRect gives 331.
    m_defaultProgressIndicatorRight = m_window->progressIndicator->geometry().right();
    connect(m_window->cancelButton, &QPushButton::clicked, this, &TRVProgressWindowController::cancel);
    // Escape and the close box arrive here even when the button is hidden or disabled, so its
    // conditions are checked again.
    m_window->setCancelRequestHandler([this] {
        const auto current = currentProgressDescriptor();
        if (current && current->allowCancel() && !current->isCancelled())
            cancel();
    });
    // A child of the window, so it is destroyed with it and made anew with the next one.
    m_refreshTimer = new QTimer(m_window);
    m_refreshTimer->setInterval(refreshIntervalMilliseconds);
    connect(m_refreshTimer, &QTimer::timeout, this, &TRVProgressWindowController::updateGUI);
    updateGUI();
}

// Replaces the stack with one descriptor and clears the cancelled flag of the last run. Only a
// null title gives the default title; an empty one is kept, and the info text is then just the
// ellipsis.
std::shared_ptr<TRVProgressDescriptor> TRVProgressWindowController::setupAsIndeterminateWithTitleAllowCancel(
    const QString& title, bool allowCancel)
{
    m_isCancelled = false;
    m_closeWindowOnCompletion = true;
    const QString effectiveTitle = title.isNull() ? defaultTitle() : title;
    auto descriptor =
        std::make_shared<TRVProgressDescriptor>(effectiveTitle, effectiveTitle + QChar(0x2026), allowCancel);
    m_progressDescriptors.clear();
    addProgressDescriptor(descriptor);
    return descriptor;
}

std::shared_ptr<TRVProgressDescriptor>
TRVProgressWindowController::setupAsDeterminateWithTitleMinValueMaxValueInitialValueAllowCancel(
    const QString& title, double minValue, double maxValue, double initialValue, bool allowCancel)
{
    m_isCancelled = false;
    m_closeWindowOnCompletion = true;
    const QString effectiveTitle = title.isNull() ? defaultTitle() : title;
    auto descriptor = std::make_shared<TRVProgressDescriptor>(effectiveTitle, effectiveTitle + QChar(0x2026),
                                                              minValue, maxValue, allowCancel);
    if (initialValue != minValue)
        descriptor->setCurrentValue(initialValue);
    m_progressDescriptors.clear();
    addProgressDescriptor(descriptor);
    return descriptor;
}

// Returns without waiting; the completion comes later from handleCompletion. Off the main thread
// or, where asserts are compiled out, with a null window, the handler is not called at all.
void TRVProgressWindowController::beginProgressSheetForWindowCompletionHandler(QWidget* window,
                                                                              CompletionBlock completionHandler)
{
    Q_ASSERT_X(window, "beginProgressSheetForWindow", "Invalid parameter not satisfying: aWindow != nil");
    if (!Dispatch::isMainThread()) {
        qWarning().noquote() << "-beginProgressSheetForWindow:completionHandler: It is not allowed to invoke this "
                                "method from a concurrent thread.";
        return;
    }
    if (!window)
        return;
    // Keeps the controller alive if the handler called below drops the caller's last reference.
    const auto self = shared_from_this();
    if (m_opQueue->operationCount() > 0) {
        // Stored before the window shows. The fall of the count is passed to the main thread, so a
        // queue that drains meanwhile is answered only after this method has returned.
        setCompletionBlock(std::move(completionHandler));
        TRVProgressWindow* sheet = this->window();
        // setParent without flags would turn the window into a plain child widget inside the
        // parent. It also hides the window, so show() must come after it.
        sheet->setParent(window, sheet->windowFlags());
        sheet->setWindowModality(Qt::WindowModal);
        m_presentation = Presentation::Sheet;
        updateGUI();
        sheet->show();
        m_refreshTimer->start();
        return;
    }
    qWarning().noquote() << "Warning: TRVProgressWindowController no operations in queue";
    if (completionHandler)
        completionHandler(false);
}

void TRVProgressWindowController::showProgressWindowWithCompletionHandler(CompletionBlock completionHandler)
{
    if (!Dispatch::isMainThread()) {
        qWarning().noquote() << "-showProgressWindowWithCompletionHandler: It is not allowed to invoke this method "
                                "from a concurrent thread.";
        return;
    }
    const auto self = shared_from_this();   // the completion may drop the caller's reference while we wait here
    if (m_opQueue->operationCount() > 0) {
        setCompletionBlock(std::move(completionHandler));
        TRVProgressWindow* modal = window();
        modal->setParent(nullptr, modal->windowFlags());
        modal->setWindowModality(Qt::ApplicationModal);
        m_presentation = Presentation::Modal;
        updateGUI();
        // Started before exec(), which blocks until endPresentation calls done(); the timer and
        // the completion pass run inside its event loop. When handleCompletion ends the window,
        // the block too has run before exec() returns.
        m_refreshTimer->start();
        modal->exec();
        return;
    }
    qWarning().noquote() << "Warning: TRVProgressWindowController no operations in queue";
    if (completionHandler)
        completionHandler(false);
}

// Needs no work on the queue and takes no completion. A window already up as a sheet or modal
// window keeps its parent and modality.
void TRVProgressWindowController::showProgressWindow()
{
    if (!Dispatch::isMainThread()) {
        qWarning().noquote() << "-showProgressWindow: It is not allowed to invoke this method from a concurrent thread.";
        return;
    }
    TRVProgressWindow* free = window();
    if (m_presentation == Presentation::None) {
        free->setParent(nullptr, free->windowFlags());
        free->setWindowModality(Qt::NonModal);
        m_presentation = Presentation::Free;
    }
    updateGUI();
    free->show();
    m_refreshTimer->start();
    startObservingNotifications();
}

// Takes the window down however it was shown, without cancelling the queue or calling the
// completion block; a stored block is still called when the queue drains.
void TRVProgressWindowController::hideProgressWindow()
{
    if (!Dispatch::isMainThread()) {
        qWarning().noquote() << "-hideProgressWindow: It is not allowed to invoke this method from a concurrent thread.";
        return;
    }
    stopObservingNotifications();
    endPresentation();
}

void TRVProgressWindowController::cancel()
{
    for (const auto& descriptor : m_progressDescriptors)
        descriptor->setIsCancelled(true);
    // Set before the queue is cancelled: an empty queue completes right after.
    m_isCancelled = true;
    if (m_window)
        m_window->cancelButton->setEnabled(false);
    m_opQueue->cancelAllOperations();
}

// Puts the descriptor on show. A step without a title or info text of its own takes over those of
// the descriptor below it, so the window does not go blank. Null is ignored, which the begin
// observer relies on when a notification carries no descriptor.
void TRVProgressWindowController::addProgressDescriptor(const std::shared_ptr<TRVProgressDescriptor>& descriptor)
{
    if (!descriptor)
        return;
    if (const auto current = currentProgressDescriptor()) {
        if (descriptor->title().isNull())
            descriptor->setTitle(current->title());
        if (descriptor->infoText().isNull())
            descriptor->setInfoText(current->infoText());
    }
    m_progressDescriptors.push_back(descriptor);
    Q_EMIT currentProgressDescriptorChanged();
    if (isWindowLoaded())
        updateGUI();
}

// Erases by pointer, so a descriptor pushed twice loses both entries and one not on the stack
// changes nothing. The signal is sent in either case.
void TRVProgressWindowController::removeProgressDescriptor(const std::shared_ptr<TRVProgressDescriptor>& descriptor)
{
    std::erase(m_progressDescriptors, descriptor);
    Q_EMIT currentProgressDescriptorChanged();
    if (isWindowLoaded())
        updateGUI();
}

void TRVProgressWindowController::removeAllProgressDescriptors()
{
    m_progressDescriptors.clear();
    Q_EMIT currentProgressDescriptorChanged();
    if (isWindowLoaded())
        updateGUI();
}

std::shared_ptr<TRVProgressDescriptor> TRVProgressWindowController::currentProgressDescriptor() const
{
    return m_progressDescriptors.empty() ? nullptr : m_progressDescriptors.back();
}

TRVProgressWindowController::CompletionBlock TRVProgressWindowController::completionBlock() const
{
    std::lock_guard locker(m_completionMutex);
    return m_completionBlock;
}

void TRVProgressWindowController::setCompletionBlock(CompletionBlock completionBlock)
{
    std::lock_guard locker(m_completionMutex);
    m_completionBlock = std::move(completionBlock);
}

void TRVProgressWindowController::updateGUI()
{
    const auto descriptor = currentProgressDescriptor();
    if (!descriptor || !isWindowLoaded())
        return;
    QProgressBar* bar = m_window->progressIndicator;
    QPushButton* cancelButton = m_window->cancelButton;

    if (descriptor->isIndeterminate()) {
        if (!isBarIndeterminate(*bar))
            bar->setRange(0, 0);   // a busy bar that runs on its own
    } else {
        // Whatever range the bar had, busy or its own initial one: values beyond it would be dropped.
        if (bar->minimum() != 0 || bar->maximum() != determinateBarSteps)
            bar->setRange(0, determinateBarSteps);
        // The bar shows the value clamped to the range; the descriptor keeps what the work wrote.
        const double minValue = descriptor->minValue();
        const double maxValue = descriptor->maxValue();
        const double value = std::max(std::min(descriptor->currentValue(), maxValue), minValue);
        // For a range of 0 to 50, a value of 12.5 gives 0.25 and the bar stands at 2500; 60 is
        // clamped to 50 and gives 10000. An empty range would divide by zero, so it gives 0, as
        // does a reversed one.
        const double fraction = maxValue > minValue ? (value - minValue) / (maxValue - minValue) : 0.0;
        bar->setValue(qRound(fraction * determinateBarSteps));
    }

    // Without an image the texts and the bar begin at the left edge.
    const QImage image = descriptor->image();
    m_window->setShowsImage(!image.isNull());
    // Read only now, because setShowsImage has just moved the bar's left edge.
    QRect barFrame = bar->geometry();
    if (descriptor->allowCancel()) {
        barFrame.setRight(m_defaultProgressIndicatorRight);
        cancelButton->show();
        // A cancel already made stays made: the button does not come back.
        cancelButton->setEnabled(!descriptor->isCancelled());
    } else {
        const QRect buttonFrame = cancelButton->geometry();
        // Makes the bar end where the button ends: 340 + 80 - 100 gives a width of 320 beside an
        // image, and with the bar at 20 it is 400.
        barFrame.setWidth(buttonFrame.x() + buttonFrame.width() - barFrame.x());
        cancelButton->hide();
        cancelButton->setEnabled(false);
    }
    bar->setGeometry(barFrame);

    m_window->setWindowTitle(descriptor->title());
    m_window->infoTextField->setText(descriptor->infoText());
    m_window->progressDescriptionTextField->setText(descriptor->progressDescription());
    m_window->imageView->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    m_window->update();
}

void TRVProgressWindowController::operationCountChanged(int operationCount)
{
    if (operationCount > 0)
        startObservingNotifications();
    else
        handleCompletion();
}

void TRVProgressWindowController::startObservingNotifications()
{
    // Each report of a count above zero comes here, and a second registration would handle each
    // notification twice.
    if (m_shouldProcessNotfications)
        return;
    m_shouldProcessNotfications = true;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    m_beginObserver = center.addObserver(
        PVWillBeginProcessingWithProgressDescriptor, nullptr,
        [this](const Notification& notification) { addProgressDescriptor(descriptorOf(notification, {})); },
        NotificationCenter::Delivery::MainThread);
    m_updateObserver = center.addObserver(
        PVUpdateProcessingWithProgressDescriptor, nullptr,
        [this](const Notification& notification) { onUpdateNotification(notification); },
        NotificationCenter::Delivery::MainThread);
    m_endObserver = center.addObserver(
        PVDidEndProcessingWithProgressDescriptor, nullptr,
        [this](const Notification& notification) {
            if (const auto descriptor = descriptorOf(notification, m_progressDescriptors))
                removeProgressDescriptor(descriptor);
        },
        NotificationCenter::Delivery::MainThread);
}

void TRVProgressWindowController::stopObservingNotifications()
{
    m_shouldProcessNotfications = false;
    m_beginObserver.remove();
    m_updateObserver.remove();
    m_endObserver.remove();
}

// Finds the descriptor a notification is about: first the one carried in userInfo, whether or not
// it is on the stack, then one whose address equals notification.object. Null means neither was
// found.
std::shared_ptr<TRVProgressDescriptor> TRVProgressWindowController::descriptorOf(
    const Notification& notification, const std::vector<std::shared_ptr<TRVProgressDescriptor>>& stack)
{
    const QVariant carried = notification.userInfo.value(PVProgressWindowController::progressDescriptorObjectKey);
    if (auto descriptor = kvcObjectAs<TRVProgressDescriptor>(carried))
        return descriptor;
    // Without the descriptor along, only one on the stack can be meant; compare by identity.
    const auto found = std::find_if(stack.begin(), stack.end(), [&](const auto& descriptor) {
        return descriptor.get() == notification.object;
    });
    return found == stack.end() ? nullptr : *found;
}

// Each entry of userInfo except the descriptor itself is a key and the value to set for it. The
// try sits inside the loop so that one refused key is logged and the others are still applied.
void TRVProgressWindowController::onUpdateNotification(const Notification& notification)
{
    if (const auto descriptor = descriptorOf(notification, m_progressDescriptors)) {
        for (auto change = notification.userInfo.cbegin(); change != notification.userInfo.cend(); ++change) {
            if (change.key() == PVProgressWindowController::progressDescriptorObjectKey)
                continue;
            try {
                descriptor->setValueForKey(change.value(), change.key());
            } catch (const PlatformException& exception) {
                qWarning().noquote() << exception.reason();
            }
        }
    }
    if (isWindowLoaded())
        updateGUI();
}

void TRVProgressWindowController::handleCompletion()
{
    Q_ASSERT_X(Dispatch::isMainThread(), "handleCompletion", "it is not allowd to call this on secondary thread!");
    // A run added after the count fell is still going; its own end brings another pass.
    if (m_opQueue->operationCount() > 0)
        return;
    const auto self = shared_from_this();   // the block may drop the caller's last reference
    stopObservingNotifications();
    CompletionBlock block;
    {
        // The block is moved out under the lock and called after it is released. It thus runs
        // once, and may itself call setCompletionBlock for a next run, which would deadlock if
        // this mutex were still held.
        std::lock_guard locker(m_completionMutex);
        block = std::move(m_completionBlock);
        m_completionBlock = nullptr;
    }
    // Only what was begun is ended: a queue that drained before the sheet was begun has already
    // had its answer from the begin call.
    if (m_presentation == Presentation::None && !block)
        return;
    // The window goes first, so that the block can begin a new presentation that is not closed
    // again here.
    if (m_closeWindowOnCompletion)
        endPresentation();
    // Remembered for comparison: a setup call in the block puts a new descriptor on top, and then
    // the stack is left for the new run.
    const auto runDescriptor = currentProgressDescriptor();
    if (block)
        block(m_isCancelled);
    // Unless the block has already set up its next run.
    if (currentProgressDescriptor() == runDescriptor)
        removeAllProgressDescriptors();
}

void TRVProgressWindowController::endPresentation()
{
    // Reset before the window is touched, so a second call finds None and leaves the window alone.
    const Presentation presentation = m_presentation;
    m_presentation = Presentation::None;
    // Without the window its child timer is gone as well, so m_refreshTimer must not be touched.
    if (!m_window)
        return;
    m_refreshTimer->stop();
    switch (presentation) {
    case Presentation::None:
        return;
    case Presentation::Modal:
        // done() ends the exec() in showProgressWindowWithCompletionHandler. It does not go
        // through reject(), which would ask to cancel.
        m_window->done(QDialog::Rejected);
        break;
    case Presentation::Sheet:
    case Presentation::Free:
        m_window->hide();
        break;
    }
    // The window the sheet covered takes the keyboard back.
    if (presentation == Presentation::Sheet && m_window->parentWidget())
        m_window->parentWidget()->activateWindow();
    // Let go of the document window, so that closing it later does not take our window along.
    m_window->setParent(nullptr, m_window->windowFlags());
}
