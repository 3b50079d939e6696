#include "mainwindow/ItemRowReader.h"

namespace ItemListFill {

namespace {
// Rows handed over together: few enough that the list starts at once, enough that handing them
// over costs nothing next to reading them.
constexpr size_t kChunkRows = 1024;
} // namespace

RowReader::RowReader(db::Connection &connection, const QString &sql, const db::Params &params, int expectedRows)
{
    // Inside a transaction only this connection sees what it changed.
    if (expectedRows < kWorkerRows || connection.inTransaction()) {
        m_cursor = connection.cursor(sql, params);
        return;
    }
    // Opened here, so that a file that cannot be opened is reported by the load; from here on
    // only the worker uses it.
    std::unique_ptr<db::Connection> reader = connection.openReader();
    m_worker = std::thread(&RowReader::work, this, std::move(reader), sql, params);
}

RowReader::~RowReader()
{
    m_stop = true;
    if (m_worker.joinable())
        m_worker.join();
}

void RowReader::read(db::Cursor &cursor, ReadRow &out)
{
    ItemRowFormat::Row &row = out.row;
    out.rowid = cursor.integer(0);
    row.ID = cursor.text(1);
    row.Title = cursor.text(2);
    row.Size = cursor.sharedText(3);
    row.FileType = cursor.sharedText(4);
    row.hasFileData = cursor.integer(9) != 0;
    // A stored file is what the item opens: where it once came from does not matter.
    if (!row.hasFileData)
        row.FileLocation = cursor.text(5);
    row.Width = cursor.integerOrNull(6);
    row.Height = cursor.integerOrNull(7);
    row.Type = int(cursor.integer(8));
}

void RowReader::work(std::unique_ptr<db::Connection> connection, QString sql, db::Params params)
{
    std::unique_ptr<VbError> failure;
    try {
        auto cursor = connection->cursor(sql, params);
        Chunk chunk;
        chunk.reserve(kChunkRows);
        while (!m_stop && cursor->next()) {
            chunk.emplace_back();
            read(*cursor, chunk.back());
            if (chunk.size() == kChunkRows) {
                {
                    const std::lock_guard<std::mutex> lock(m_mutex);
                    m_chunks.push_back(std::move(chunk));
                }
                m_ready.notify_one();
                chunk = Chunk();
                chunk.reserve(kChunkRows);
            }
        }
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!chunk.empty())
            m_chunks.push_back(std::move(chunk));
    } catch (const VbError &e) {
        failure = std::make_unique<VbError>(e);
    }
    // The connection goes on this thread, which used it.
    connection.reset();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_failure = std::move(failure);
        m_done = true;
    }
    m_ready.notify_one();
}

bool RowReader::next(ReadRow &out)
{
    if (m_cursor) {
        if (!m_cursor->next())
            return false;
        read(*m_cursor, out);
        return true;
    }
    if (m_next == m_current.size()) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ready.wait(lock, [this] { return !m_chunks.empty() || m_done; });
        if (m_chunks.empty()) {
            if (m_failure)
                throw VbError(*m_failure);
            return false;
        }
        m_current = std::move(m_chunks.front());
        m_chunks.pop_front();
        m_next = 0;
    }
    out = std::move(m_current[m_next++]);
    return true;
}

} // namespace ItemListFill
