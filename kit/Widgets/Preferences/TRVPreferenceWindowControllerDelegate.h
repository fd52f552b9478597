#pragma once

#include <QString>

#include <optional>

// What the owner of a preference window may say about its panes. Every message is optional: the
// controller sends one only when respondsTo() answers true for it.
class TRVPreferenceWindowControllerDelegate
{
public:
    enum class Message {
        shouldLoadPreferencePane,
        didLoadPreferencePane,
        willSelectPreferencePane,
        didUnselectPreferencePane,
        categoryForPreferencePaneDefaultCategory,
        displayNameForCategory,
    };

    virtual ~TRVPreferenceWindowControllerDelegate() = default;

    virtual bool respondsTo(Message message) const { return false; }

    // False refuses the pane.
    virtual bool shouldLoadPreferencePane(const QString& identifier) { return true; }
    // After a plug-in pane was added.
    virtual void didLoadPreferencePane(const QString& identifier) {}
    virtual void willSelectPreferencePane(const QString& identifier) {}
    virtual void didUnselectPreferencePane(const QString& identifier) {}
    virtual QString categoryForPreferencePaneDefaultCategory(const QString& identifier, const QString& defaultCategory)
    {
        return defaultCategory;
    }
    // None falls back to the pane's own display name.
    virtual std::optional<QString> displayNameForCategory(const QString& category) { return std::nullopt; }
};
