#pragma once

#include <QLineEdit>

// A text field that asks for the completion of the word being typed each time a key is released,
// except for Return, Tab, Delete and the left and right arrows, which move or end the input.
class TRVAutoCompleteTextField : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

    // Whether releasing this key asks for completion.
    static bool keyAsksForCompletion(const QKeyEvent& event);

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    // Offers completions of the text before the cursor through the field's completer, if any.
    virtual void complete();
};
