#pragma once

#include "platform/notifications.h"

#include <QMap>
#include <QStringList>

// Local notifications that only record: what is pending by id, what the tests mark as shown, and the
// order of schedule/cancel calls ("schedule 901", "cancel 901,902,903").
class RecordingNotifications final : public LocalNotifications {
public:
    QCoro::Task<bool> isSupported() override { co_return supported; }
    void schedule(int id, const QString& title, const QString& body, const QString& payload,
                  const QDateTime& localFireTime) override
    {
        const NotificationRecord record{id, title, body, localFireTime, payload};
        pendingById.insert(id, record);
        scheduled.append(record);
        order << QStringLiteral("schedule %1").arg(id);
    }
    void cancel(const QList<int>& ids) override
    {
        ++cancelCalls;
        cancelled.append(ids);
        QStringList texts;
        for (int id : ids) {
            pendingById.remove(id);
            texts << QString::number(id);
        }
        order << QStringLiteral("cancel ") + texts.join(QLatin1Char(','));
    }
    QList<NotificationRecord> pending() const override { return pendingById.values(); }
    QList<NotificationRecord> shown() const override { return shownRecords; }
    QList<int> pendingIds() const { return pendingById.keys(); }

    bool supported = true;
    QMap<int, NotificationRecord> pendingById;
    QList<NotificationRecord> scheduled; // every schedule call, in order
    QList<NotificationRecord> shownRecords;
    QList<QList<int>> cancelled; // every cancel call, in order
    QStringList order;
    int cancelCalls = 0;
};
