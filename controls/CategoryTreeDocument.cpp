#include "controls/CategoryTreeDocument.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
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
                                a.value(QStringLiteral("Tag")).toString(),
                                a.value(QStringLiteral("ParentKey")).toString()});
        }
    }
    return found;
}

ReadResult Read(const QString &xml, const std::function<QString()> &makeKey)
{
    ReadResult result;
    QList<Record> read;

    // Every NODE element at any depth, in document order; the attributes say where it belongs.
    // A stream reader rather than a document tree: it takes linear time and no recursion however
    // deeply the elements nest, and the whole text is read, so a fault after the last NODE still
    // makes the text unreadable.
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.qualifiedName() != QLatin1String("NODE"))
            continue;
        const QXmlStreamAttributes a = reader.attributes();
        read.append(Record{a.value(QLatin1String("Text")).toString(), a.value(QLatin1String("Key")).toString(),
                           a.value(QLatin1String("Tag")).toString(), a.value(QLatin1String("ParentKey")).toString()});
    }
    result.parsed = !reader.hasError();
    if (!result.parsed) {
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

    // The walks below keep their own stacks: a stored tree may be nested deeper than the call
    // stack could follow.
    QList<QList<int>> children;
    QList<int> tops;
    const auto rebuild = [&] {
        children = QList<QList<int>>(all.size());
        tops.clear();
        for (int i = 0; i < all.size(); ++i) {
            if (parent[i] < 0)
                tops.append(i);
            else
                children[parent[i]].append(i);
        }
    };
    rebuild();

    // Nodes never reached from the top sit in a parent cycle, or below one: each cycle is cut at
    // its first node in document order, which goes under "All Items". "All Items" itself, caught in
    // a cycle, goes back to the top first, so that what is put under it is reached.
    QList<bool> reached(all.size(), false);
    QList<int> stack;
    const auto reach = [&](int from) {
        stack.append(from);
        while (!stack.isEmpty()) {
            const int i = stack.takeLast();
            reached[i] = true;
            for (int c : children[i])
                if (!reached[c])
                    stack.append(c);
        }
    };
    for (int t : tops)
        reach(t);
    if (root >= 0 && !reached[root]) {
        ++result.orphans;
        parent[root] = -1;
        reach(root);
    }
    for (int i = 0; i < all.size(); ++i) {
        if (reached[i])
            continue;
        ++result.orphans;
        const bool made = root < 0;
        ensureRoot();
        if (made) {
            parent.resize(all.size(), -1);
            children.resize(all.size());
            reached.resize(all.size(), true);
        }
        parent[i] = root;
        reach(i);
    }

    // Visits every node parent first, children in document order; a visit may move the node it
    // is given (and so its subtree) by changing parent[] and its depth.
    const auto walkDown = [&](const std::function<void(int, QList<int> &)> &visit) {
        QList<int> depth(all.size(), 1);
        QList<int> walk(tops.rbegin(), tops.rend());
        while (!walk.isEmpty()) {
            const int i = walk.takeLast();
            visit(i, depth);
            for (auto it = children[i].rbegin(); it != children[i].rend(); ++it) {
                depth[*it] = depth[i] + 1;
                walk.append(*it);
            }
        }
    };
    // A node nested deeper than kMaxDepth levels goes under "All Items" (or to the top, where "All
    // Items" is not at the top), with what hangs below it.
    rebuild();
    int deepest = 0;
    walkDown([&](int i, QList<int> &depth) { deepest = qMax(deepest, depth[i]); });
    if (deepest > kMaxDepth) {
        ensureRoot();
        parent.resize(all.size(), -1);
        rebuild();
        const bool rootAtTop = parent[root] < 0;
        walkDown([&](int i, QList<int> &depth) {
            if (depth[i] <= kMaxDepth)
                return;
            ++result.orphans;
            parent[i] = rootAtTop ? root : -1;
            depth[i] = rootAtTop ? 2 : 1;
        });
        rebuild();
    }

    // Every parent before its children, children in document order.
    QList<int> order;
    walkDown([&](int i, QList<int> &) { order.append(i); });

    for (int i : order) {
        Record r = all[i];
        r.ParentKey = parent[i] < 0 ? QString() : all[parent[i]].Key;
        result.nodes.append(r);
    }
    return result;
}

} // namespace CategoryTreeDocument
