// The category tree as one stored document: root NODES, one nested NODE per category with the
// attributes Text, Key, Tag, ParentKey in that order, no XML declaration.
#pragma once
#include <QList>
#include <QString>
#include <functional>

namespace CategoryTreeDocument {

inline const QString kRootKey = QStringLiteral("ROOT");
inline const QString kNoCategoryKey = QStringLiteral("NOCATEGORY");
inline const QString kRootText = QStringLiteral("All Items");
inline const QString kNoCategoryText = QStringLiteral("Uncategorized");
inline const QString kNewCategoryText = QStringLiteral("New Category");

// Category keys are looked up without regard to letter case.
bool SameKey(const QString &a, const QString &b);

// The item query each kind of node carries in its Tag. The Tag is written for the document's
// sake only: the list builds its own query from the key and never runs stored text.
QString RootTag();
QString NoCategoryTag();
QString CategoryTag(const QString &key);

// One node for writing: children in the tree's sibling order.
struct Node {
    QString Text;
    QString Key;
    QString Tag;
    QList<Node> children;
};

// Removes the node with a key (letter case ignored) and its subtree; False when there is none.
bool RemoveNode(QList<Node> &nodes, const QString &key);

// The document text, as the catalogue stores it.
QString Write(const QList<Node> &topLevel);

// One node as read, with the parent it is placed under (empty for a top-level node).
struct Record {
    QString Text;
    QString Key;
    QString Tag;
    QString ParentKey;
};

struct ReadResult {
    bool parsed = false;    // the text is well-formed XML
    bool recovered = false; // it is not: the nodes were read one element at a time
    QList<Record> nodes;    // every parent comes before its children
    int orphans = 0;        // nodes moved: parent missing, in a cycle or nested too deep
    int duplicates = 0;     // nodes whose key was already taken, skipped
    int keyless = 0;        // nodes without a key, given a new one
    bool repaired() const { return orphans || duplicates || keyless; }
};

// How deep categories nest: the tree view and the writer follow the tree by recursion.
inline constexpr int kMaxDepth = 1000;

// Reads a stored document leniently: a node whose parent is missing (or that would be its own
// ancestor) goes under "All Items", and so does a node nested deeper than kMaxDepth levels (with
// its subtree); "All Items" caught in a parent cycle goes to the top. A duplicate key is skipped,
// a node without a key gets a new key from makeKey. Children keep their document order. A text
// that is not well-formed (cut short, overwritten in part) still gives every NODE element that
// can be read on its own.
ReadResult Read(const QString &xml, const std::function<QString()> &makeKey);

} // namespace CategoryTreeDocument
