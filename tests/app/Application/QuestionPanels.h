#pragma once

#include "DocumentController/DocumentPanels.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <utility>

// The document panels as the application shows them: each question or panel is a window-modal
// dialog on the stack over the document's window, and waits for its answer in an event loop of its
// own. What happens meanwhile, in other windows or from another program, runs there while the first
// question over the chosen window is up; the user answers after it has run its course.
class QuestionPanels : public DocumentPanels
{
public:
    // Answers to the unsaved-changes question by the document's name as asked; Cancel for others.
    QHash<QString, SaveChangesAnswer> answers;
    // The file the save panel chooses; empty: the panel is cancelled.
    QString savePanelFile;
    // What runs while the first question or panel over this window is up, or the first of the
    // kind named as asked ("save panel", "error", …).
    QPointer<QWidget> meanwhileWindow;
    QString meanwhileUnder;
    std::function<void(QDialog& question)> meanwhile;
    // "save <name>", "revert <name>", "open panel", "save panel" and "error", in the order they came up.
    QStringList asked;

    QStringList runOpenPanel(QWidget* parent, const QStringList&) override
    {
        ask(parent, QStringLiteral("open panel"));
        return {};
    }
    QString runSavePanel(QWidget* parent, const QString&, const QStringList&) override
    {
        ask(parent, QStringLiteral("save panel"));
        return savePanelFile;
    }
    SaveChangesAnswer askToSaveChanges(QWidget* parent, const QString& displayName) override
    {
        ask(parent, QStringLiteral("save ") + displayName);
        return answers.value(displayName, SaveChangesAnswer::Cancel);
    }
    RevertAnswer askToRevertToSaved(QWidget* parent, const QString& displayName) override
    {
        ask(parent, QStringLiteral("revert ") + displayName);
        return RevertAnswer::Cancel;
    }
    void presentError(QWidget* parent, const QString&, const QString&) override { ask(parent, QStringLiteral("error")); }

private:
    // Notes the question and waits for its answer.
    void ask(QWidget* parent, const QString& asking)
    {
        asked << asking;
        const bool runsMeanwhile = meanwhileUnder.isEmpty() || asking == meanwhileUnder;
        QDialog question(parent);
        question.setWindowModality(Qt::WindowModal);
        QMetaObject::invokeMethod(
            &question,
            [this, parent, runsMeanwhile, &question] {
                if (runsMeanwhile && parent && parent == meanwhileWindow && meanwhile)
                    std::exchange(meanwhile, {})(question);
                // Queued after what the action left to do, which the question's loop delivers first.
                QMetaObject::invokeMethod(&question, &QDialog::accept, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
        question.exec();
    }
};
