// The allocator settings: blocks of a few megabytes come from the process's heap, to be reused
// once freed, whatever the thread, and the heap is asked in large pages; blocks larger than its
// room still have their own mapping, handed back when freed. Memory backed ahead of its filling.
#include "platform/Memory.h"

#include <QFile>
#include <QTest>

#include <cstdlib>
#include <thread>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

class MemoryTest : public QObject {
    Q_OBJECT

private slots:
    void largeBlocksMappedApart() {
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
        QVERIFY(mappedWith(std::size_t(64) << 20) >= before + (std::size_t(64) << 20));
#endif
    }

    void otherThreadsAllocateInTheHeap() {
#if !defined(__GLIBC__) || !defined(__linux__)
        QSKIP("the settings are for the GNU allocator on Linux");
#else
        platform::tuneAllocator();
        // A heap of another thread's own would be mapped apart, far above the process's heap.
        char* block = nullptr;
        std::thread([&] { block = static_cast<char*>(std::malloc(64 * 1024)); }).join();
        QVERIFY(block);
        const bool inHeap = block < static_cast<char*>(sbrk(0));
        std::free(block);
        QVERIFY(inHeap);
#endif
    }

    void heapAskedInLargePages() {
#if !defined(__GLIBC__) || !defined(__linux__)
        QSKIP("the settings are for the GNU allocator on Linux");
#else
        QFile mode(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
        if (!mode.open(QIODevice::ReadOnly) || mode.readAll().contains("[never]"))
            QSKIP("the system gives no large pages");
        platform::tuneAllocator();
        // Each mapping of the heap, and whether large pages may back it.
        QFile maps(QStringLiteral("/proc/self/smaps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        bool inHeap = false;
        bool eligible = false;
        for (const QByteArray& line : maps.readAll().split('\n')) {
            const QByteArray first = line.left(line.indexOf(' '));
            if (first.contains('-')) // a mapping's own line: its addresses, then its name
                inHeap = line.endsWith("[heap]");
            else if (inHeap && first == "THPeligible:")
                eligible = eligible || line.trimmed().endsWith('1');
        }
        QVERIFY(eligible);
#endif
    }

    // The whole pages inside the range are in memory before any touch, the pages around it are
    // not, and what the range held is kept.
    void backedPagesAreResidentAndKeepTheirBytes() {
#if !defined(__linux__)
        QSKIP("residence is read from the system on Linux");
#else
        const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
        constexpr std::size_t pages = 8;
        void* mapped =
            mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        QVERIFY(mapped != MAP_FAILED);
        char* bytes = static_cast<char*>(mapped);
        bytes[page] = 'x';
        // From inside the first page to inside the last: pages 1 to 6 are whole.
        if (!platform::backNow(bytes + page / 2, (pages - 1) * page)) {
            munmap(mapped, pages * page);
            QSKIP("the system backs no memory ahead");
        }
        std::vector<unsigned char> resident(pages);
        QCOMPARE(mincore(mapped, pages * page, resident.data()), 0);
        for (std::size_t p = 0; p < pages; ++p)
            QCOMPARE(bool(resident[p] & 1), p >= 1 && p <= 6);
        QCOMPARE(bytes[page], 'x');
        QCOMPARE(bytes[2 * page], '\0');
        munmap(mapped, pages * page);
#endif
    }
};

QTEST_GUILESS_MAIN(MemoryTest)
#include "tst_memory.moc"
