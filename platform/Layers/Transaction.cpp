/*
 * Keeps a stack of key/value maps for explicit transactions above a single implicit map. Reads and
 * writes go to the top of the stack, or to the implicit map while the stack is empty. The typed
 * accessors all pass through valueForKey and setValueForKey. The state is one process-wide object
 * without a lock, and a begin without its commit leaves later changes landing in the leftover map.
 */
#include "Layers/Transaction.h"

#include <QCoreApplication>
#include <QHash>
#include <QTimer>

#include <vector>

namespace {

struct TransactionState
{
    std::vector<QHash<QString, QVariant>> explicitTransactions;
    QHash<QString, QVariant> implicitTransaction;
    bool resetScheduled = false;
};

TransactionState& state()
{
    static TransactionState transactions;
    return transactions;
}

QHash<QString, QVariant>& current()
{
    TransactionState& transactions = state();
    if (!transactions.explicitTransactions.empty())
        return transactions.explicitTransactions.back();
    // The first implicit write of a pass queues one zero-delay reset, and the flag keeps later
    // writes from queuing more.
    if (!transactions.resetScheduled && QCoreApplication::instance()) {
        transactions.resetScheduled = true;
        QTimer::singleShot(0, QCoreApplication::instance(), [] {
            state().implicitTransaction.clear();
            state().resetScheduled = false;
        });
    }
    return transactions.implicitTransaction;
}

} // namespace

namespace Transaction {

void begin()
{
    // A nested transaction starts from the values of the one around it.
    TransactionState& transactions = state();
    // The map is copied, so values set inside are lost at commit: 0.25 outside and 1.0 inside
    // reads 0.25 again afterwards.
    transactions.explicitTransactions.push_back(transactions.explicitTransactions.empty()
                                                    ? transactions.implicitTransaction
                                                    : transactions.explicitTransactions.back());
}

void commit()
{
    TransactionState& transactions = state();
    Q_ASSERT(!transactions.explicitTransactions.empty());
    if (!transactions.explicitTransactions.empty())
        transactions.explicitTransactions.pop_back();
}

QVariant valueForKey(const QString& key)
{
    TransactionState& transactions = state();
    // Reading bypasses current(), so it queues no reset.
    return transactions.explicitTransactions.empty() ? transactions.implicitTransaction.value(key)
                                                     : transactions.explicitTransactions.back().value(key);
}

void setValueForKey(const QVariant& value, const QString& key)
{
    current().insert(key, value);
}

double animationDuration()
{
    const QVariant value = valueForKey(animationDurationKey);
    // A stored 0 is valid and is returned; only an absent key gives the default.
    return value.isValid() ? value.toDouble() : defaultAnimationDuration;
}

void setAnimationDuration(double seconds)
{
    setValueForKey(seconds, animationDurationKey);
}

bool disableActions()
{
    return valueForKey(disableActionsKey).toBool();
}

void setDisableActions(bool disable)
{
    setValueForKey(disable, disableActionsKey);
}

} // namespace Transaction
