#pragma once
// Builds balance files byte by byte, as the producer of the real files lays them out, for the
// tests and the import benchmark.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <cstdint>

class BalanceFileBuilder
{
public:
    static constexpr int RecordSize = 152;

    BalanceFileBuilder& header(std::uint8_t mm, std::uint8_t noOper, std::uint8_t nbCant)
    {
        QByteArray r(RecordSize, '\0');
        r[1] = static_cast<char>(mm);
        r[2] = static_cast<char>(noOper);
        r[3] = static_cast<char>(nbCant);
        bytes_ += r;
        return *this;
    }

    // Texts are written as UTF-8 unless raw bytes are given; the length byte counts the bytes.
    BalanceFileBuilder& detainee(std::int32_t id, const QByteArray& noEcrou, const QByteArray& nom,
                                 const QByteArray& nomAr, std::int64_t tenThousandths)
    {
        QByteArray r(RecordSize, '\0');
        r[0] = 1;
        qToLittleEndian<std::int32_t>(id, r.data() + 4);
        putText(r, 8, 10, noEcrou);
        putText(r, 19, 60, nom);
        putText(r, 80, 60, nomAr);
        qToLittleEndian<std::int64_t>(tenThousandths, r.data() + 144);
        bytes_ += r;
        return *this;
    }

    // Overwrites one byte of the file built so far (to break a length byte, say).
    BalanceFileBuilder& poke(qsizetype offset, std::uint8_t value)
    {
        bytes_[offset] = static_cast<char>(value);
        return *this;
    }

    BalanceFileBuilder& trailing(int count)
    {
        bytes_ += QByteArray(count, '\x7f');
        return *this;
    }

    // The file as a transfer in text mode leaves it: each line feed byte preceded by a carriage
    // return.
    BalanceFileBuilder& throughTextTransfer()
    {
        bytes_.replace("\n", "\r\n");
        return *this;
    }

    const QByteArray& bytes() const { return bytes_; }

    bool save(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes_) == bytes_.size();
    }

private:
    static void putText(QByteArray& r, int offset, int width, const QByteArray& text)
    {
        const auto n = static_cast<int>(std::min<qsizetype>(text.size(), width));
        r[offset] = static_cast<char>(n);
        for (int i = 0; i < n; ++i)
            r[offset + 1 + i] = text[i];
    }

    QByteArray bytes_;
};
