// The rows of a category's query as the item list takes them, one at a time. A large category is
// read on a worker thread over a connection of its own, so that reading the rows and filling the
// list go side by side; a small one is read on the calling thread, where opening a second
// connection would cost more than it saves. The worker hands over the engine's bytes and the
// calling thread makes the texts, which shares the work about evenly between the two.
#pragma once
#include "core/ItemRowFormat.h"
#include "platform/db.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ItemListFill {

// One row as the list reads it: the columns that make its item, and where its stored file is.
struct ReadRow {
    ItemRowFormat::Row row;
    qint64 rowid = 0;
};

class RowReader {
public:
    // Rows from this many on are read on a worker.
    static constexpr int kWorkerRows = 2000;

    // The query's columns: rowid, ID, Title, Size, FileType, FileLocation, Width, Height, Type,
    // HasFileData. expectedRows: how many it is likely to return.
    RowReader(db::Connection &connection, const QString &sql, const db::Params &params, int expectedRows);
    // Stops the worker, if any, and waits for it.
    ~RowReader();
    RowReader(const RowReader &) = delete;
    RowReader &operator=(const RowReader &) = delete;

    // The next row; false at the end. A failure of the query is raised here, after the rows read
    // before it.
    bool next(ReadRow &out);

private:
    // A row as the worker copied it: its texts are ranges of the chunk's bytes.
    struct PackedRow {
        qint64 rowid = 0;
        qint64 width = 0;
        qint64 height = 0;
        int bounds[6] = {}; // ID, Title, Size, FileType and FileLocation: text i is bounds[i]..bounds[i+1]
        int type = 0;
        bool widthNull = true;
        bool heightNull = true;
        bool hasFileData = false;
    };
    struct Chunk {
        QByteArray bytes;
        std::vector<PackedRow> rows;
    };

    static void pack(db::Cursor &cursor, Chunk &chunk);
    void unpack(const PackedRow &packed, ReadRow &out);
    void work(std::unique_ptr<db::Connection> connection, QString sql, db::Params params);

    std::unique_ptr<db::Cursor> m_cursor; // read here, for a small category
    // The worker's rows, handed over a chunk at a time.
    std::thread m_worker;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Chunk> m_chunks;
    bool m_done = false;
    std::unique_ptr<VbError> m_failure;
    std::atomic<bool> m_stop{false};
    Chunk m_current;
    size_t m_next = 0;
    db::RecentTexts m_sizes;
    db::RecentTexts m_fileTypes;
};

} // namespace ItemListFill
