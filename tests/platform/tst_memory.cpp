// The allocator settings: blocks of a few megabytes come from the process's heap, to be reused
// once freed; larger ones still have their own mapping, handed back when freed.
#include "platform/Memory.h"

#include <QTest>

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

class MemoryTest : public QObject {
    Q_OBJECT

private slots:
    void mappedOnlyAboveEightMegabytes() {
#if !defined(__GLIBC__)
        QSKIP("the settings are for the GNU allocator");
#else
        platform::tuneAllocator();
        // The bytes in blocks mapped apart from the heap, while a block of that size is held.
        auto mappedWith = [](std::size_t size) {
            // Through a volatile pointer: a block allocated and freed unused may be left out.
            void* volatile block = std::malloc(size);
            const std::size_t mapped = mallinfo2().hblkhd;
            std::free(block);
            return mapped;
        };
        const std::size_t before = mallinfo2().hblkhd;
        QCOMPARE(mappedWith(std::size_t(4) << 20), before);
        QVERIFY(mappedWith(std::size_t(16) << 20) >= before + (std::size_t(16) << 20));
#endif
    }
};

QTEST_GUILESS_MAIN(MemoryTest)
#include "tst_memory.moc"
