// CRC-32 engine of basImage: reflected polynomial 0xEDB88320, register preset 0xFFFFFFFF, final complement.
// Two kernels compute the same register: carry-less multiply folding where the processor has it, and
// sixteen-way table slicing everywhere else and for the short tails.
#include "core/basImage.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QCoreApplication>

#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KALVET_CRC_HAVE_CLMUL 1
#endif

namespace {

using Tables = std::array<std::array<quint32, 256>, 16>;

// Entry n of table 0 is n shifted right through 8 steps, XOR-ing the polynomial whenever a 1 falls out;
// table k advances table k-1 by one more zero byte, which lets 16 bytes be looked up at once.
constexpr Tables makeTables()
{
    Tables t{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[0][n] = c;
    }
    for (int k = 1; k < 16; ++k)
        for (int n = 0; n < 256; ++n)
            t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
    return t;
}

constexpr Tables kTables = makeTables();
static_assert(kTables[0][1] == 0x77073096u, "CRC-32 table");

inline quint32 load32(const unsigned char *p)
{
    quint32 v;
    std::memcpy(&v, p, 4);
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
    v = __builtin_bswap32(v);
#endif
    return v;
}

quint32 crcBytewise(quint32 reg, const unsigned char *p, std::size_t n)
{
    while (n--)
        reg = (reg >> 8) ^ kTables[0][(reg ^ *p++) & 0xFF];
    return reg;
}

quint32 crcSlicing16(quint32 reg, const unsigned char *p, std::size_t n)
{
    const auto &t = kTables;
    while (n >= 16) {
        const quint32 a = load32(p) ^ reg, b = load32(p + 4), c = load32(p + 8), d = load32(p + 12);
        reg = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^ t[11][b & 0xFF]
              ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^ t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF]
              ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^ t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF]
              ^ t[0][d >> 24];
        p += 16;
        n -= 16;
    }
    return crcBytewise(reg, p, n);
}

#ifdef KALVET_CRC_HAVE_CLMUL
// One 128-bit fold: acc moved forward by the distance the constants k encode, then XOR-ed into next.
__attribute__((target("pclmul,sse4.1"))) inline __m128i foldClmul(__m128i acc, __m128i next, __m128i k)
{
    const __m128i lo = _mm_clmulepi64_si128(acc, k, 0x00);
    const __m128i hi = _mm_clmulepi64_si128(acc, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(hi, next), lo);
}

// Folding with carry-less multiplication (Gopal et al., "Fast CRC Computation for Generic Polynomials
// Using PCLMULQDQ Instruction", Intel 2009), bit-reflected constants for 0xEDB88320. Takes and returns
// the register; n must be at least 64 and a multiple of 16.
__attribute__((target("pclmul,sse4.1"))) quint32 crcFoldClmul(quint32 reg, const unsigned char *p, std::size_t n)
{
    alignas(16) static const quint64 k1k2[] = {0x0154442bd4ull, 0x01c6e41596ull};
    alignas(16) static const quint64 k3k4[] = {0x01751997d0ull, 0x00ccaa009eull};
    alignas(16) static const quint64 k5k0[] = {0x0163cd6124ull, 0x0000000000ull};
    alignas(16) static const quint64 poly[] = {0x01db710641ull, 0x01f7011641ull};

    auto load = [](const unsigned char *q) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(q)); };
    __m128i x1 = load(p), x2 = load(p + 16), x3 = load(p + 32), x4 = load(p + 48);
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(int(reg)));
    __m128i x0 = _mm_load_si128(reinterpret_cast<const __m128i *>(k1k2));
    p += 64;
    n -= 64;

    // Four independent lanes of 16 bytes, 64 bytes a step.
    while (n >= 64) {
        const __m128i x5 = _mm_clmulepi64_si128(x1, x0, 0x00), x6 = _mm_clmulepi64_si128(x2, x0, 0x00),
                      x7 = _mm_clmulepi64_si128(x3, x0, 0x00), x8 = _mm_clmulepi64_si128(x4, x0, 0x00);
        x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
        x2 = _mm_clmulepi64_si128(x2, x0, 0x11);
        x3 = _mm_clmulepi64_si128(x3, x0, 0x11);
        x4 = _mm_clmulepi64_si128(x4, x0, 0x11);
        x1 = _mm_xor_si128(_mm_xor_si128(x1, x5), load(p));
        x2 = _mm_xor_si128(_mm_xor_si128(x2, x6), load(p + 16));
        x3 = _mm_xor_si128(_mm_xor_si128(x3, x7), load(p + 32));
        x4 = _mm_xor_si128(_mm_xor_si128(x4, x8), load(p + 48));
        p += 64;
        n -= 64;
    }

    // Fold the four lanes into one.
    x0 = _mm_load_si128(reinterpret_cast<const __m128i *>(k3k4));
    x1 = foldClmul(x1, x2, x0);
    x1 = foldClmul(x1, x3, x0);
    x1 = foldClmul(x1, x4, x0);
    while (n >= 16) {
        x1 = foldClmul(x1, load(p), x0);
        p += 16;
        n -= 16;
    }

    // 128 bits to 64.
    const __m128i mask32 = _mm_setr_epi32(~0, 0, ~0, 0);
    x2 = _mm_clmulepi64_si128(x1, x0, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
    x0 = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(k5k0));
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_and_si128(x1, mask32);
    x1 = _mm_clmulepi64_si128(x1, x0, 0x00);
    x1 = _mm_xor_si128(x1, x2);

    // Barrett reduction to 32 bits.
    x0 = _mm_load_si128(reinterpret_cast<const __m128i *>(poly));
    x2 = _mm_and_si128(x1, mask32);
    x2 = _mm_clmulepi64_si128(x2, x0, 0x10);
    x2 = _mm_and_si128(x2, mask32);
    x2 = _mm_clmulepi64_si128(x2, x0, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    return quint32(_mm_extract_epi32(x1, 1));
}

bool cpuHasClmul()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
}
#endif

struct Engine {
    bool clmul = false;
};

// Chosen once per process; function-local statics are initialised exactly once, whatever the thread.
const Engine &engine()
{
    static const Engine e = [] {
        Engine x;
#ifdef KALVET_CRC_HAVE_CLMUL
        x.clmul = cpuHasClmul();
#endif
        return x;
    }();
    return e;
}

} // namespace

void InitializeCRC32()
{
    // The tables are built by the compiler; what is left is choosing the kernel for this processor.
    (void)engine();
}

quint32 UpdateCRC32Register(quint32 reg, const void *data, std::size_t length)
{
    auto p = static_cast<const unsigned char *>(data);
#ifdef KALVET_CRC_HAVE_CLMUL
    if (length >= 64 && engine().clmul) {
        const std::size_t bulk = length & ~std::size_t(15);
        reg = crcFoldClmul(reg, p, bulk);
        p += bulk;
        length -= bulk;
    }
#endif
    return crcSlicing16(reg, p, length);
}

qint32 CRC32::AddBytesToCRC(const void *data, qint64 length)
{
    if (data && length > 0)
        m_register = UpdateCRC32Register(m_register, data, std::size_t(length));
    return value();
}

qint32 CalculateBytes(const QByteArray &bytes)
{
    CRC32 crc;
    return crc.AddBytesToCRC(bytes);
}

QVariant CalculateFileCRC(const QString &path)
{
    const QVariant failure = QStringLiteral("00000000");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return failure;
    if (file.size() == 0)
        return QVariant();
    // Let pending window events run once before a long read, as a checksum of a large file takes a while.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        QCoreApplication::processEvents();

    constexpr qint64 kChunk = qint64(1) << 20;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    CRC32 crc;
    for (;;) {
        const qint64 got = file.read(buffer.data(), kChunk);
        if (got < 0)
            return failure;
        if (got == 0)
            break;
        crc.AddBytesToCRC(buffer.constData(), got);
    }
    return QVariant::fromValue(crc.value());
}

QString CRCToHexID(const QVariant &crc)
{
    if (!crc.isValid() || crc.isNull() || crc.typeId() == QMetaType::QString)
        return QStringLiteral("0");
    return QString::number(quint32(crc.toInt()), 16).toUpper();
}
