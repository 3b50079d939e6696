#include "controls/CategoryTreeDocument.h"

#include <QDomDocument>
#include <algorithm>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace CategoryTreeDocument {

bool SameKey(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString RootTag() { return QStringLiteral("SELECT * FROM [Documents] ORDER BY [Title];"); }
QString NoCategoryTag() { return QStringLiteral("SELECT * FROM [Documents] WHERE [Category]='' ORDER BY [Title];"); }
QString CategoryTag(const QString &key)
{
    QString quoted = key;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("SELECT * FROM [Documents] WHERE [Category]='") + quoted + QStringLiteral("';");
}

bool RemoveNode(QList<Node> &nodes, const QString &key)
{
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (SameKey(nodes[i].Key, key)) {
            nodes.removeAt(i);
            return true;
        }
        if (RemoveNode(nodes[i].children, key))
            return true;
    }
    return false;
}

static void writeNode(QXmlStreamWriter &w, const Node &node, const QString &parentKey)
{
    w.writeStartElement(QStringLiteral("NODE"));
    w.writeAttribute(QStringLiteral("Text"), node.Text);
    w.writeAttribute(QStringLiteral("Key"), node.Key);
    w.writeAttribute(QStringLiteral("Tag"), node.Tag);
    w.writeAttribute(QStringLiteral("ParentKey"), parentKey);
    for (const Node &child : node.children)
        writeNode(w, child, node.Key);
    w.writeEndElement();
}

QString Write(const QList<Node> &topLevel)
{
    QString text;
    QXmlStreamWriter w(&text);
    w.setAutoFormatting(false);
    w.writeStartElement(QStringLiteral("NODES"));
    for (const Node &node : topLevel)
        writeNode(w, node, QString());
    w.writeEndElement();
    // The DOM's serialiser ends its text with a line break after the document element.
    text += QLatin1String("\r\n");
    return text;
}

// Every NODE start tag of a text that does not parse as a whole, each read on its own: damage
// elsewhere in the text costs only the elements it touches.
static QList<Record> scanNodes(const QString &xml)
{
    QList<Record> found;
    static const QRegularExpression tag(QStringLiteral("<NODE\\b[^<>]*>"));
    for (auto it = tag.globalMatch(xml); it.hasNext();) {
        QString element = it.next().captured(0);
        if (!element.endsWith(QLatin1String("/>")))
            element.insert(element.size() - 1, QLatin1Char('/'));
        QXmlStreamReader reader(element);
        if (reader.readNextStartElement() && !reader.hasError()) {
            const QXmlStreamAttributes a = reader.attributes();
            found.append(Record{a.value(QStringLiteral("Text")).toString(), a.value(QStringLiteral("Key")).toString(),
                                a.value(QStringLiteral("Tag")).toString(), a.value(QStringLiteral("ParentKey")).toString()});
        }
    }
    return found;
}

ReadResult Read(const QString &xml, const std::function<QString()> &makeKey)
{
    ReadResult result;
    QList<Record> read;
    QDomDocument doc;
    if (doc.setContent(xml)) {
        result.parsed = true;
        // Every NODE element at any depth, in document order; the attributes say where it belongs.
        const QDomNodeList elements = doc.elementsByTagName(QStringLiteral("NODE"));
        for (int i = 0; i < elements.size(); ++i) {
            const QDomElement e = elements.at(i).toElement();
            read.append(Record{e.attribute(QStringLiteral("Text")), e.attribute(QStringLiteral("Key")),
                               e.attribute(QStringLiteral("Tag")), e.attribute(QStringLiteral("ParentKey"))});
        }
    } else {
        read = scanNodes(xml);
        result.recovered = !read.isEmpty();
        // The fixed categories may be among what was lost: they come back in their places.
        if (result.recovered) {
            const auto has = [&read](const QString &key) {
                return std::any_of(read.cbegin(), read.cend(), [&key](const Record &r) { return SameKey(r.Key, key); });
            };
            if (!has(kRootKey))
                read.prepend(Record{kRootText, kRootKey, RootTag(), QString()});
            if (!has(kNoCategoryKey))
                read.insert(1, Record{kNoCategoryText, kNoCategoryKey, NoCategoryTag(), kRootKey});
        }
    }

    QList<Record> all;
    QHash<QString, int> byKey; // folded key -> index in all
    for (Record r : std::as_const(read)) {
        if (r.Key.isEmpty()) {
            r.Key = makeKey ? makeKey() : QString();
            ++result.keyless;
            if (r.Key.isEmpty())
                continue;
        }
        const QString folded = r.Key.toCaseFolded();
        if (byKey.contains(folded)) {
            ++result.duplicates;
            continue;
        }
        byKey.insert(folded, int(all.size()));
        all.append(r);
    }
    if (all.isEmpty())
        return result;

    // A lost parent needs a home: "All Items", made when the document lacks it.
    int root = byKey.value(kRootKey.toCaseFolded(), -1);
    auto ensureRoot = [&]() {
        if (root >= 0)
            return;
        root = int(all.size());
        all.append(Record{kRootText, kRootKey, RootTag(), QString()});
        byKey.insert(kRootKey.toCaseFolded(), root);
    };

    // parent[i]: index of the node i hangs under, -1 for top level.
    QList<int> parent(all.size(), -1);
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].ParentKey.isEmpty())
            continue;
        const int p = byKey.value(all[i].ParentKey.toCaseFolded(), -1);
        if (p >= 0 && p != i) {
            parent[i] = p;
        } else {
            ++result.orphans;
            ensureRoot();
            parent.resize(all.size(), -1);
            parent[i] = (i == root) ? -1 : root;
        }
    }
    parent.resize(all.size(), -1);

    // Walk from the top; nodes never reached sit in a parent cycle: cut each cycle under the root.
    QList<QList<int>> children(all.size());
    QList<int> tops;
    auto rebuild = [&]() {
        for (auto &c : children)
            c.clear();
        tops.clear();
        for (int i = 0; i < all.size(); ++i) {
            if (parent[i] < 0)
                tops.append(i);
            else
                children[parent[i]].append(i);
        }
    };
    QList<int> order;
    for (;;) {
        children.resize(all.size());
        rebuild();
        order.clear();
        QList<bool> seen(all.size(), false);
        std::function<void(int)> visit = [&](int i) {
            seen[i] = true;
            order.append(i);
            for (int c : children[i])
                visit(c);
        };
        for (int t : tops)
            visit(t);
        const int unreached = int(seen.indexOf(false));
        if (unreached < 0)
            break;
        ++result.orphans;
        ensureRoot();
        parent.resize(all.size(), -1);
        parent[unreached] = (unreached == root) ? -1 : root;
    }

    for (int i : order) {
        Record r = all[i];
        r.ParentKey = parent[i] < 0 ? QString() : all[parent[i]].Key;
        result.nodes.append(r);
    }
    return result;
}

} // namespace CategoryTreeDocument
