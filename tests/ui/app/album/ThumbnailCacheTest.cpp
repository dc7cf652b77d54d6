/*
 * Exercises TThumbnailCache, a store of thumbnails keyed by path, file size, modification time and
 * box size, which can be saved to one file and loaded back. The tests save a cache and reload it
 * in a fresh one. They damage the saved bytes on purpose or at random, checking that Load rejects
 * or trims them without crashing. They also fill a byte budget to see the least recently used
 * entry go, and block the data folder so that Save throws. Changed() is checked throughout: Store
 * and a failed Load set it, while Save and a good Load leave it cleared.
 */
#include "app/album/ThumbnailCache.h"
#include "support/BitmapCompare.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vz;

namespace {

// Builds a key with the file size fixed at 4096 and a square box; the stale-entry test changes the
// other fields one at a time.
TThumbnailKey Key(const QString& path, qint64 modified = 1000, int box = 130) {
    return {path, 4096, modified, box, box};
}

// A photo-like opaque thumbnail and a translucent one.
TBitmap32 Opaque(int w, int h) {
    // Every pixel depends on x and y, so a shifted or flipped decode fails the near-equal
    // comparison in survivesARestart.
    TBitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, Color32(unsigned(x * 2), unsigned(y * 2), 128));
    return b;
}

TBitmap32 Translucent(int w, int h) {
    // The fourth channel varies with x + y, wrapped to 0..255, so the bitmap has many distinct
    // values for the exact comparison after reloading.
    TBitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, Color32(255, 0, unsigned(x), unsigned((x + y) & 255)));
    return b;
}

TCachedThumbnail Made(const TBitmap32& b) {
    // Reports a source ten times the thumbnail's size, so a 100 by 75 thumbnail comes back with
    // SourceWidth 1000.
    return {false, b, b.Width() * 10, b.Height() * 10};
}

} // namespace

// The thumbnail cache file "Thumbnails.Cache".
class ThumbnailCacheTest : public QObject {
    Q_OBJECT
private slots:
    void survivesARestart() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QString::fromLatin1(TThumbnailCache::kFileName));
        {
            TThumbnailCache cache;
            cache.Store(Key("/p/photo.jpg"), Made(Opaque(100, 75)));
            cache.Store(Key("/p/logo.png"), Made(Translucent(60, 30)));
            // A failed entry, with no bitmap and a zero source size, must also persist.
            cache.Store(Key("/p/broken.png"), {true, {}, 0, 0});
            QVERIFY(cache.Changed());
            cache.Save(file);
            // Save clears Changed, and a Load of that file must leave it cleared too.
            QVERIFY(!cache.Changed());
        }
        TThumbnailCache cache;
        QVERIFY(cache.Load(file));
        QCOMPARE(cache.Count(), 3);
        const auto photo = cache.Find(Key("/p/photo.jpg"));
        QVERIFY(photo && !photo->Failed);
        QCOMPARE(photo->SourceWidth, 1000);
        QCOMPARE(photo->Bitmap.Width(), 100);
        // The opaque picture is stored lossily, so each channel may differ by up to 8.
        QVERIFY(test::Compare(photo->Bitmap, Opaque(100, 75), test::TChannels::All).Max <=
                8); // kept as JPEG
        const auto logo = cache.Find(Key("/p/logo.png"));
        QVERIFY(logo && logo->Bitmap == Translucent(60, 30)); // alpha kept exactly
        const auto broken = cache.Find(Key("/p/broken.png"));
        QVERIFY(broken && broken->Failed);
        QVERIFY(!cache.Changed());
    }

    void staleEntriesAreMissesAndDropped() {
        TThumbnailCache cache;
        cache.Store(Key("/p/a.jpg", 1000, 130), Made(Opaque(20, 20)));
        struct {
            TThumbnailKey Asked;
            const char* What;
        } cases[] = {
            {{"/p/a.jpg", 4097, 1000, 130, 130}, "other size"},
            {{"/p/a.jpg", 4096, 2000, 130, 130}, "other time"},
            {{"/p/a.jpg", 4096, 1000, 200, 200}, "other box"},
        };
        for (const auto& c : cases) {
            // Stored again each round because the previous round's miss dropped it; each asked key
            // differs from the stored one in just one field.
            cache.Store(Key("/p/a.jpg", 1000, 130), Made(Opaque(20, 20)));
            QVERIFY2(!cache.Find(c.Asked), c.What);
            QVERIFY2(!cache.Find(Key("/p/a.jpg", 1000, 130)), c.What); // dropped
        }
        // A path never stored is a plain miss.
        QVERIFY(!cache.Find(Key("/p/never.jpg")));
    }

    void corruptFilesAreIgnoredAndReplaced() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Thumbnails.Cache"));
        TThumbnailCache good;
        for (int i = 0; i < 5; ++i)
            good.Store(Key(QStringLiteral("/p/%1.jpg").arg(i)), Made(Opaque(40, 30)));
        // Five entries give a file whose bytes the cases below overwrite.
        good.Save(file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        f.close();

        QByteArray lyingCount = bytes;
        // Sets the bytes at offsets 8 to 10, which the case treats as the entry count, to 0xFF, so
        // the count claims more entries than the file holds.
        lyingCount[8] = char(0xFF), lyingCount[9] = char(0xFF), lyingCount[10] = char(0xFF);
        QByteArray hugeLength = bytes;
        hugeLength[12] = char(0xF0), hugeLength[15] = char(0x7F); // first path length
        const struct {
            QByteArray Content;
            const char* What;
        } rejected[] = {
            {bytes.left(bytes.size() / 2), "truncated"},
            {QByteArray("not a cache at all"), "foreign"},
            {QByteArray(), "empty"},
            {bytes + QByteArray("x"), "trailing garbage"},
            {lyingCount, "count beyond the file"},
            {hugeLength, "length beyond the file"},
        };
        // Each damaged file must fail to load and leave the cache empty, and the next Save must
        // still replace it with a readable file.
        for (const auto& c : rejected) {
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.Content);
            f.close();
            TThumbnailCache cache;
            QVERIFY2(!cache.Load(file), c.What);
            QVERIFY2(cache.Count() == 0, c.What);
            QVERIFY2(cache.Changed(), c.What); // so that the next save replaces it
            cache.Store(Key("/p/new.jpg"), Made(Opaque(10, 10)));
            cache.Save(file);
            TThumbnailCache again;
            QVERIFY2(again.Load(file) && again.Find(Key("/p/new.jpg")), c.What);
        }

        // A damaged picture inside a sound file: that entry alone is dropped on use.
        QByteArray flipped = bytes;
        // Flips bits in the byte 20 from the end, which the test expects to lie in /p/4.jpg's
        // picture; Load still succeeds, the Find fails, and Count falls from five to four.
        flipped[flipped.size() - 20] = char(flipped[flipped.size() - 20] ^ 0x5A);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(flipped);
        f.close();
        TThumbnailCache cache;
        QVERIFY(cache.Load(file));
        QVERIFY(!cache.Find(Key("/p/4.jpg")));
        QVERIFY(cache.Find(Key("/p/0.jpg")));
        QCOMPARE(cache.Count(), 4);
    }

    void randomDamageNeverCrashesNorYieldsAnotherPicture() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Thumbnails.Cache"));
        TThumbnailCache good;
        good.Store(Key("/p/a.jpg"), Made(Opaque(40, 30)));
        good.Store(Key("/p/b.png"), Made(Translucent(30, 20)));
        good.Store(Key("/p/c.png"), {true, {}, 0, 0});
        good.Save(file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        f.close();
        std::uint32_t seed = 7;
        // A fixed-seed linear congruential generator, so the 400 rounds damage the file the same
        // way on every run.
        const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        for (int round = 0; round < 400; ++round) {
            QByteArray damaged = bytes;
            // Overwrites one to four random bytes; every fifth round also truncates at a random
            // length, which may be zero.
            const int flips = 1 + int(next() % 4);
            for (int i = 0; i < flips; ++i)
                damaged[qsizetype(next() % quint32(damaged.size()))] = char(next() >> 24);
            if (round % 5 == 0) damaged.truncate(qsizetype(next() % quint32(damaged.size())));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(damaged);
            f.close();
            TThumbnailCache cache;
            // The result of Load is ignored: rejecting the whole file and keeping only some
            // entries are both acceptable here.
            cache.Load(file);
            // Whatever survives is what was stored: the sizes are checked against the
            // decoded pictures and the pictures against their CRC.
            const struct {
                const char* Name;
                int Width;
            } stored[] = {{"/p/a.jpg", 40}, {"/p/b.png", 30}, {"/p/c.png", 0}};
            for (const auto& entry : stored) {
                const auto found = cache.Find(Key(QString::fromLatin1(entry.Name)));
                // Failed entries carry no bitmap, so only successful ones are compared; if damage
                // made /p/c.png look successful, its expected width of 0 catches it.
                if (found && !found->Failed) QCOMPARE(found->Bitmap.Width(), entry.Width);
            }
        }
    }

    void oldestEntriesGoWhenTheBudgetIsExceeded() {
        TThumbnailCache probe;
        probe.Store(Key("/p/probe.png"), Made(Translucent(50, 50)));
        // Measures the byte cost of one 50 by 50 entry, so the budget below fits three such
        // entries but not four.
        const qint64 one = probe.Bytes();
        TThumbnailCache cache(one * 3 + one / 2); // room for three
        for (const char* name : {"/p/1.png", "/p/2.png", "/p/3.png"})
            cache.Store(Key(name), Made(Translucent(50, 50)));
        QVERIFY(cache.Find(Key("/p/1.png"))); // now the most recently used
        // A fourth entry goes past 3.5 entries' worth, so the least recently used one goes; that
        // is /p/2.png, since /p/1.png was just found.
        cache.Store(Key("/p/4.png"), Made(Translucent(50, 50)));
        QVERIFY(!cache.Find(Key("/p/2.png"))); // the oldest went
        QVERIFY(cache.Find(Key("/p/1.png")));
        QVERIFY(cache.Find(Key("/p/3.png")));
        QVERIFY(cache.Find(Key("/p/4.png")));
        QVERIFY(cache.Bytes() <= cache.Budget());
    }

    void saveFailureRaises() {
        QTemporaryDir dir;
        // A plain file named "file" stands where Save would have to create a folder.
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TThumbnailCache cache;
        cache.Store(Key("/p/a.jpg"), Made(Opaque(10, 10)));
        // The data folder cannot be made where a file is in the way.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 cache.Save(dir.filePath(QStringLiteral("file/Thumbnails.Cache"))));
        // A failed Save leaves Changed set, so a later Save tries again.
        QVERIFY(cache.Changed());
    }
};

QTEST_MAIN(ThumbnailCacheTest)
#include "ThumbnailCacheTest.moc"
