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
    // What runs while the first question or panel over this window is up.
    QPointer<QWidget> meanwhileWindow;
    std::function<void(QDialog& question)> meanwhile;
    // "save <name>", "revert <name>" and "save panel", in the order they came up.
    QStringList asked;

    QStringList runOpenPanel(QWidget*, const QStringList&) override { return {}; }
    QString runSavePanel(QWidget* parent, const QString&, const QStringList&) override
    {
        asked << QStringLiteral("save panel");
        waitForAnswer(parent);
        return savePanelFile;
    }
    SaveChangesAnswer askToSaveChanges(QWidget* parent, const QString& displayName) override
    {
        asked << QStringLiteral("save ") + displayName;
        waitForAnswer(parent);
        return answers.value(displayName, SaveChangesAnswer::Cancel);
    }
    RevertAnswer askToRevertToSaved(QWidget* parent, const QString& displayName) override
    {
        asked << QStringLiteral("revert ") + displayName;
        waitForAnswer(parent);
        return RevertAnswer::Cancel;
    }
    void presentError(QWidget*, const QString&, const QString&) override {}

private:
    void waitForAnswer(QWidget* parent)
    {
        QDialog question(parent);
        question.setWindowModality(Qt::WindowModal);
        QMetaObject::invokeMethod(
            &question,
            [this, parent, &question] {
                if (parent && parent == meanwhileWindow && meanwhile)
                    std::exchange(meanwhile, {})(question);
                // Queued after what the action left to do, which the question's loop delivers first.
                QMetaObject::invokeMethod(&question, &QDialog::accept, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
        question.exec();
    }
};
