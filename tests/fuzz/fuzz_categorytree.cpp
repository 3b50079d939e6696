// The stored category tree is text in the catalogue, which other programs can write: any text, well
// formed or damaged, must read into a sound tree (unique keys, every parent before its children), and writing that tree
// back must read again to the very same tree, so the next start loses nothing.
#include "fuzzsupport.h"
#include "controls/CategoryTreeDocument.h"

#include <QHash>
#include <QSet>

using namespace CategoryTreeDocument;

namespace {

// Nests the records the way the tree view does, children in their read order.
QList<Node> nest(const QList<Record> &records)
{
    struct Flat {
        Node node;
        QList<int> children;
    };
    QList<Flat> flat;
    QHash<QString, int> byKey;
    QList<int> tops;
    for (const Record &r : records) {
        const int index = int(flat.size());
        flat.append({Node{r.Text, r.Key, r.Tag, {}}, {}});
        byKey.insert(r.Key.toCaseFolded(), index);
        if (r.ParentKey.isEmpty())
            tops.append(index);
        else
            flat[byKey.value(r.ParentKey.toCaseFolded())].children.append(index);
    }
    // Children are placed after their parents, so filling from the back builds each subtree whole.
    for (qsizetype i = flat.size() - 1; i >= 0; --i) {
        for (int c : flat[i].children)
            flat[i].node.children.append(flat[c].node);
    }
    QList<Node> out;
    for (int t : tops)
        out.append(flat[t].node);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int made = 0;
    const auto makeKey = [&made] { return QStringLiteral("MADE%1").arg(++made); };
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const ReadResult read = Read(text, makeKey);
    // A text that does not parse is read one element at a time; whatever comes back must be as
    // sound as a parsed tree.
    if (!read.parsed)
        fuzz::check(read.recovered == !read.nodes.isEmpty(), "nodes of a broken text not marked as recovered");
    if (read.nodes.isEmpty())
        return 0;

    QSet<QString> keys;
    for (const Record &r : read.nodes) {
        fuzz::check(!r.Key.isEmpty(), "a node without a key");
        fuzz::check(r.ParentKey.isEmpty() || keys.contains(r.ParentKey.toCaseFolded()), "a node before its parent");
        fuzz::check(!keys.contains(r.Key.toCaseFolded()), "a key taken twice");
        keys.insert(r.Key.toCaseFolded());
    }

    const QString written = Write(nest(read.nodes));
    const ReadResult again = Read(written, makeKey);
    fuzz::check(again.parsed, "the written tree does not parse");
    fuzz::check(!again.repaired(), "the written tree needed repairs");
    fuzz::check(again.nodes.size() == read.nodes.size(), "the written tree lost nodes");
    for (qsizetype i = 0; i < read.nodes.size(); ++i) {
        const Record &a = read.nodes[i];
        const Record &b = again.nodes[i];
        fuzz::check(a.Text == b.Text && a.Key == b.Key && a.Tag == b.Tag && a.ParentKey == b.ParentKey,
                    "the written tree reads differently");
    }
    return 0;
}
