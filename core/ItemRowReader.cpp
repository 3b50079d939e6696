#include "core/ItemRowReader.h"

namespace ItemListFill {

namespace {
// Rows handed over together: few enough that the list starts at once, enough that handing them
// over costs nothing next to reading them.
constexpr size_t kChunkRows = 1024;
constexpr qsizetype kChunkBytes = 64 * 1024; // their texts, most often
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

void RowReader::pack(db::Cursor &cursor, Chunk &chunk)
{
    PackedRow &row = chunk.rows.emplace_back();
    row.rowid = cursor.integer(0);
    QByteArray &bytes = chunk.bytes;
    row.bounds[0] = int(bytes.size());
    row.hasFileData = cursor.integer(9) != 0;
    for (int column = 1; column <= 5; ++column) {
        // A stored file is what the item opens: where it once came from does not matter.
        if (column != 5 || !row.hasFileData)
            cursor.appendUtf8(column, bytes);
        row.bounds[column] = int(bytes.size());
    }
    row.widthNull = cursor.isNull(6);
    if (!row.widthNull)
        row.width = cursor.integer(6);
    row.heightNull = cursor.isNull(7);
    if (!row.heightNull)
        row.height = cursor.integer(7);
    row.type = int(cursor.integer(8));
}

void RowReader::unpack(const PackedRow &packed, ReadRow &out)
{
    const char *bytes = m_current.bytes.constData();
    const auto part = [&](int i) {
        return QByteArrayView(bytes + packed.bounds[i], packed.bounds[i + 1] - packed.bounds[i]);
    };
    ItemRowFormat::Row &row = out.row;
    out.rowid = packed.rowid;
    row.ID = QString::fromUtf8(part(0));
    row.Title = QString::fromUtf8(part(1));
    row.Size = m_sizes.take(part(2));
    row.FileType = m_fileTypes.take(part(3));
    row.hasFileData = packed.hasFileData;
    row.FileLocation = QString::fromUtf8(part(4));
    row.Width = packed.widthNull ? QVariant() : QVariant(packed.width);
    row.Height = packed.heightNull ? QVariant() : QVariant(packed.height);
    row.Type = packed.type;
}

void RowReader::work(std::unique_ptr<db::Connection> connection, QString sql, db::Params params)
{
    std::unique_ptr<VbError> failure;
    try {
        auto cursor = connection->cursor(sql, params);
        Chunk chunk;
        chunk.rows.reserve(kChunkRows);
        chunk.bytes.reserve(kChunkBytes);
        while (!m_stop && cursor->next()) {
            pack(*cursor, chunk);
            if (chunk.rows.size() == kChunkRows) {
                {
                    const std::lock_guard<std::mutex> lock(m_mutex);
                    m_chunks.push_back(std::move(chunk));
                }
                m_ready.notify_one();
                chunk = Chunk();
                chunk.rows.reserve(kChunkRows);
                chunk.bytes.reserve(kChunkBytes);
            }
        }
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!chunk.rows.empty())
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
        // Read here: the row goes through the same packing as the worker's rows.
        if (!m_cursor->next())
            return false;
        m_current.rows.clear();
        m_current.bytes.clear();
        pack(*m_cursor, m_current);
        unpack(m_current.rows.front(), out);
        return true;
    }
    if (m_next == m_current.rows.size()) {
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
    unpack(m_current.rows[m_next++], out);
    return true;
}

} // namespace ItemListFill
