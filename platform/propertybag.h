// A container's store of a drawn control's persisted properties: key and value pairs with a
// default per key. A value equal to its default is not stored, and a missing key reads as its
// default, so a store holds only what differs from a newly placed control.
#pragma once
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

class PropertyBag {
public:
    // The stored value of `name` (keys compare exactly), else defaultValue.
    QVariant ReadProperty(const QString &name, const QVariant &defaultValue = QVariant()) const;
    // Stores value under `name`; a value equal to defaultValue removes the key instead.
    void WriteProperty(const QString &name, const QVariant &value, const QVariant &defaultValue = QVariant());

    QStringList Keys() const { return m_values.keys(); }

private:
    QMap<QString, QVariant> m_values;
};

// Hands the number stored under `key` (or defaultValue) to `let`; a stored value that is not a
// number leaves the property as it is.
template <typename Let>
void readNumber(const PropertyBag &bag, const char *key, qint64 defaultValue, Let let)
{
    bool ok = false;
    const qint64 v = bag.ReadProperty(QString::fromLatin1(key), defaultValue).toLongLong(&ok);
    if (ok)
        let(v);
}
