// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/inifile.h"
#include "refusedfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// Runs IniFile against real files and compares results and bytes on disk: what it writes, what it
// reads back, what it refuses and what it reports on failure. Most tests put known bytes at one
// shared path in a temporary directory, call read, write or keys, and compare the value or the
// whole file. That directory lives as long as the test object, so init must clear the path before
// each test and data row. Tests that need limited permissions or a full disk set those up
// themselves and undo them before they check the outcome or return.
Q_DECLARE_METATYPE(IniFile::Problem)

using namespace Qt::StringLiterals;

class TestIniFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path() const { return m_dir.filePath("DURUzuv.ini"); }
    void put(const QByteArray &content)
    {
        // A failed QVERIFY in here leaves only this helper. The failure is recorded, but the
        // calling test runs on with whatever is at the path.
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    QByteArray content() const
    {
        QFile file(path());
        // A file that cannot be opened gives the same empty array as an empty file, so comparing
        // with non-empty bytes also proves that the file exists.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void init()
    {
        // The refused-file test may leave a directory, a FIFO or a link here. removeRecursively
        // handles the directory and does nothing for the rest, which QFile::remove then deletes;
        // for a link, that takes the link and not its target.
        QDir(path()).removeRecursively();
        QFile::remove(path());
    }

    void newFileHoldsNineLinesInOrder()
    {
        // One object makes all eight writes. The first has to create the file and its section
        // header, the others append in call order, which gives one header plus eight keys.
        IniFile ini(path());
        const char *keys[][2] = {{"par5", "COM3"},   {"par4", "9600"},   {"par1", "1"},
                                 {"par3", "n"},      {"par2", "8"},      {"par0", "0"},
                                 {"InBuff", "2048"}, {"OutBuff", "2048"}};
        for (const auto &[key, value] : keys)
            QVERIFY(ini.write("DURUzuv", key, value));
#ifdef Q_OS_WIN
        // A new file has no line ends to follow, so it gets those of the platform. The rows for
        // existing files expect the style already in the file.
        const QByteArray eol = "\r\n";
#else
        const QByteArray eol = "\n";
#endif
        QByteArray expected;
        for (const char *line : {"[DURUzuv]", "par5=COM3", "par4=9600", "par1=1", "par3=n",
                                 "par2=8", "par0=0", "InBuff=2048", "OutBuff=2048"})
            expected += line + eol;
        QCOMPARE(content(), expected);
    }

    void existingFileKeepsEveryOtherLine_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        // The sample holds traps: a par5 in another section, section and key in odd case, blanks
        // around '=' and after the value, and a last line without an end. A write may touch none
        // of them except the value it replaces.
        const QByteArray handWritten = "; written by hand\r\n"
                                       "[Other]\r\n"
                                       "par5=keep me\r\n"
                                       "\r\n"
                                       "[duruZUV]\r\n"
                                       "PAR5 = COM7  \r\n"
                                       "; a note\r\n"
                                       "par0=1\r\n"
                                       "\r\n"
                                       "[PortMap]\r\n"
                                       "COM3=/dev/pts/9";
        QByteArray changed = handWritten;
        // Only what follows "PAR5 = " changes. The key's spelling and the blanks around '=' stay,
        // while the two blanks after COM7 go with the old value.
        changed.replace("PAR5 = COM7  ", "PAR5 = COM10");
        QTest::newRow("value replaced, key and blanks kept") << handWritten << "par5"
                                                             << "COM10" << changed;
        QByteArray appended = handWritten;
        // The new key goes below par0=1, the section's last filled line, and not below the empty
        // line, so the gap before [PortMap] stays. It also takes the CR LF of its neighbours.
        appended.replace("par0=1\r\n", "par0=1\r\nInBuff=2048\r\n");
        QTest::newRow("missing key ends its section") << handWritten << "InBuff"
                                                      << "2048" << appended;
        // "x=1" must first get its missing line end, or the new header would be glued to it as
        // "x=1[DURUzuv]".
        QTest::newRow("missing section after a last line without end")
            << QByteArray("[Other]\nx=1") << "par5"
            << "COM3" << QByteArray("[Other]\nx=1\n[DURUzuv]\npar5=COM3\n");
        // With no key to follow, the new line goes straight below the header, ahead of the empty
        // line.
        QTest::newRow("empty section gets its key")
            << QByteArray("[DURUzuv]\n\n[Next]\n") << "par5"
            << "COM3" << QByteArray("[DURUzuv]\npar5=COM3\n\n[Next]\n");
    }
    void existingFileKeepsEveryOtherLine()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        put(before);
        QVERIFY(IniFile(path()).write("DURUzuv", key, value));
        QCOMPARE(content(), after);
    }

    void read_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no file at all
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");

        // CR LF and LF are mixed on purpose, and [DURUzuv] appears twice with InBuff only in the
        // second, so a reader that merges sections of one name fails the InBuff row.
        const QByteArray ini = "[DURUzuv]\r\n"
                               "  Par5 =  COM3 \r\n"
                               ";par0=9\r\n"
                               "quoted=\"x y\"\r\n"
                               "[PortMap]\n"
                               "com3=/dev/pts/4\n"
                               "[DURUzuv]\n"
                               "InBuff=1\n";
        QTest::newRow("missing file") << QByteArray() << "DURUzuv"
                                      << "par5"
                                      << "";
        QTest::newRow("missing section") << ini << "Nothing"
                                         << "par5"
                                         << "";
        QTest::newRow("missing key") << ini << "DURUzuv"
                                     << "par4"
                                     << "";
        QTest::newRow("comment is no key") << ini << "DURUzuv"
                                           << "par0"
                                           << "";
        // "  Par5 =  COM3 " must give "COM3": blanks go on both sides of key and value, and case
        // counts in neither section nor key.
        QTest::newRow("odd case, blanks trimmed") << ini << "duruzuv"
                                                  << "PAR5"
                                                  << "COM3";
        QTest::newRow("one pair of quotes dropped") << ini << "DURUzuv"
                                                    << "quoted"
                                                    << "x y";
        QTest::newRow("other section") << ini << "portmap"
                                       << "COM3"
                                       << "/dev/pts/4";
        QTest::newRow("first section of a name counts") << ini << "DURUzuv"
                                                        << "InBuff"
                                                        << "";
        // The three bytes EF BB BF stand before '['. If they were kept as part of the line, it
        // would not start with '[' and the section would not be found.
        QTest::newRow("UTF-8 mark before the section")
            << QByteArray("\xEF\xBB\xBF[DURUzuv]\r\npar5=COM4\r\n") << "DURUzuv"
            << "par5"
            << "COM4";
        // CC opens a two-byte sequence, but a CR follows. The broken byte becomes one U+FFFD and
        // must not swallow the CR, which still belongs to the line end.
        QTest::newRow("broken UTF-8 at the line's end") << QByteArray("[s]\r\nk=1\xCC\r\n") << "s"
                                                        << "k" << u"1\ufffd"_s;
        // Of 300 characters, the first 254 come back and the other 46 are dropped without an
        // error.
        QTest::newRow("cut at 254") << "[s]\nk=" + QByteArray(300, 'a') + "\n"
                                    << "s"
                                    << "k" << QString(254, u'a');
    }
    void read()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        // The empty array of the "missing file" row means that nothing is written, and init has
        // already removed any earlier file.
        if (!file.isEmpty())
            put(file);
        QCOMPARE(IniFile(path()).read(section, key), value);
    }

    // Names with white space the file does not count as blanks, on a line of their own.
    void writtenNamesReadBack_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        // QString::trimmed() counts U+00A0 as white space. Code that used it on the header would
        // turn this name into "Link" and mix it up with the section that put() wrote.
        QTest::newRow("no-break space before a new section") << u"\u00a0Link"_s << u"Text"_s;
        QTest::newRow("no-break space after a key") << u"Link"_s << u"Text\u00a0"_s;
        QTest::newRow("ideographic space") << u"\u3000"_s << u"par5"_s;
    }
    void writtenValueStartingWithAMarkReadsBack()
    {
        // U+FEFF is a byte order mark only at the very start of a text. Here it follows "par5=",
        // so it is part of the value and must survive both encoding and decoding.
        const QString value = u"\ufeffM"_s;
        QVERIFY(IniFile(path()).write("DURUzuv", "par5", value));
        QCOMPARE(IniFile(path()).read("DURUzuv", "par5"), value);
    }

    void writtenNamesReadBack()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        put("[Link]\nAddress=https://norvo.example/\n");
        QVERIFY(IniFile(path()).write(section, key, "written"));
        QCOMPARE(IniFile(path()).read(section, key), QString("written"));
        // The write must leave the section that was there before readable too, whether the new key
        // went into it or into a section of its own.
        QCOMPARE(IniFile(path()).read("Link", "Address"), QString("https://norvo.example/"));
    }

    void keysOfASection()
    {
        // The commented COM2 and the empty line are no keys, and [portmap2] ends the section
        // although its name starts the same. com20 loses its blanks but keeps its case.
        put("[PortMap]\r\nCOM1=/dev/a\r\n; COM2=/dev/b\r\n\r\n com20 = /dev/c\r\n"
            "[portmap2]\r\nCOM3=/dev/d\r\n");
        const IniFile ini(path());
        QCOMPARE(ini.keys("portmap"), QStringList({"COM1", "com20"}));
        // A missing section and a missing file both give an empty list, so the list alone does not
        // tell them apart.
        QCOMPARE(ini.keys("Missing"), QStringList());
        QCOMPARE(IniFile(m_dir.filePath("none.ini")).keys("PortMap"), QStringList());
    }

    void unreadableLinesAreRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Written as it is, this value would make two lines, and the second would set par0 to 7.
        QTest::newRow("value with LF") << "par5"
                                       << "COM3\npar0=7";
        // In front of the line's LF, the CR would be taken as part of a CR LF line end, and the
        // value would read back as "COM3".
        QTest::newRow("value with CR") << "par5"
                                       << "COM3\r";
        // The line would be "par5=x=COM3", which splits at its first '=' into key "par5" and value
        // "x=COM3".
        QTest::newRow("key with '='") << "par5=x"
                                      << "COM3";
        // Lines the reader takes for a header or a comment, not for the key.
        QTest::newRow("key starting a header") << "[par5"
                                               << "COM3";
        QTest::newRow("key starting a header after a mark") << u"\ufeff[par5"_s << "COM3";
        QTest::newRow("key starting a comment") << " ;par5"
                                                << "COM3";
    }
    void unreadableLinesAreRefused()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        put("[DURUzuv]\npar5=COM1\n");
        QVERIFY(!IniFile(path()).write("DURUzuv", key, value));
        // A refusal has to come before anything reaches the disk: the file stays the same to the
        // byte.
        QCOMPARE(content(), QByteArray("[DURUzuv]\npar5=COM1\n"));
    }

    void unwritableDirectoryFails()
    {
        // It uses a directory of its own, because the other tests need write permission in m_dir.
        QTemporaryDir dir;
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        // Permission bits do not stop root, so an actual attempt to create a file decides whether
        // the test can mean anything.
        if (QFile probe(dir.filePath("probe")); probe.open(QIODevice::WriteOnly))
            QSKIP("this user writes everywhere (root)");
        IniFile ini(dir.filePath("DURUzuv.ini"));
        QVERIFY(!ini.write("DURUzuv", "par5", "COM3"));
        QCOMPARE(ini.problem(), IniFile::Problem::CannotWrite);
        QVERIFY2(ini.problemString().contains(QDir::toNativeSeparators(ini.path())),
                 qPrintable(ini.problemString()));
        // Write permission is given back before dir goes out of scope and removes the directory.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Anything but a regular file of sane size is neither parsed nor written over, and never
    // blocks: a FIFO nobody writes, an endless device, a directory, a file grown huge.
    void refusedFilesAreLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<IniFile::Problem>("problem");
        QTest::newRow("FIFO") << "fifo" << IniFile::Problem::NotRegularFile;
        QTest::newRow("link to /dev/zero") << "zero" << IniFile::Problem::NotRegularFile;
        QTest::newRow("directory") << "directory" << IniFile::Problem::NotRegularFile;
        QTest::newRow("one byte over the bound") << "large" << IniFile::Problem::TooLarge;
    }
    void refusedFilesAreLeftAlone()
    {
        QFETCH(QString, kind);
        QFETCH(IniFile::Problem, problem);
        if (!canMakeRefusedFile(kind))
            QSKIP("no such file on this system");
        // The returned bytes are needed only for the "large" kind, to compare the content at the
        // end.
        const QByteArray large = makeRefusedFile(kind, path());

        IniFile ini(path());
        QCOMPARE(ini.read("DURUzuv", "par5"), QString());
        QCOMPARE(ini.problem(), problem);
        QVERIFY2(ini.problemString().contains(QDir::toNativeSeparators(path())),
                 qPrintable(ini.problemString()));
        // The write must fail for the same reason as the read, not replace the odd file with a
        // fresh one.
        QVERIFY(!ini.write("DURUzuv", "par5", "COM3"));
        QCOMPARE(ini.problem(), problem);

        const QFileInfo after(path());
        QCOMPARE(after.isSymLink(), kind == "zero");
        QCOMPARE(after.isDir(), kind == "directory");
        // Only this kind is read back: reading the FIFO would block, and /dev/zero has no end.
        if (kind == "large")
            QCOMPARE(content(), large);
    }

    // The new file is written aside; when the disk cannot take it, the old file stays whole and
    // the write reports failure. A file size limit fails the write as a full disk does; a small
    // full file system is used where the test run provides one (NORVO_SMALL_FS, an empty
    // directory on it).
    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("fullFileSystem");
        QTest::newRow("file size limit") << false;
        QTest::newRow("full file system") << true;
    }
    void failedWriteKeepsTheOldFile()
    {
        QFETCH(bool, fullFileSystem);
#ifndef Q_OS_UNIX
        Q_UNUSED(fullFileSystem);
        QSKIP("needs a file size limit or a small file system");
#else
        const QByteArray old = "[DURUzuv]\npar5=COM1\npar4=9600\n";
        // The old file has 30 bytes. With 4096 characters in one value, the new one is far beyond
        // the 1024-byte limit set below.
        const QString longValue(4096, u'x');
        QString dirPath = m_dir.path();
        QFile filler;
        struct rlimit limit;
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        // This copy puts the limit back later, since the limit holds for the whole process.
        const struct rlimit unlimited = limit;
        if (fullFileSystem) {
            dirPath = qEnvironmentVariable("NORVO_SMALL_FS");
            if (dirPath.isEmpty())
                QSKIP("no small file system given (NORVO_SMALL_FS)");
        }
        const QString file = QDir(dirPath).filePath("DURUzuv.ini");
        {
            // The inner block closes the file, which flushes it to disk before space or file size
            // runs out.
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(out.write(old), old.size());
        }
        if (fullFileSystem) {
            filler.setFileName(QDir(dirPath).filePath("filler"));
            // Without a buffer, each write reports what the disk really took, so the loop below
            // ends at the first block that does not fit.
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(512, '\0');
            while (filler.write(block) == block.size()) {
            }
        } else {
            // By default SIGXFSZ ends the process. Once it is ignored, a write beyond the limit
            // just fails with an error.
            std::signal(SIGXFSZ, SIG_IGN);
            // Only the soft limit is lowered. The hard one stays, so the process may raise the
            // soft limit again.
            limit.rlim_cur = 1024;
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        }

        IniFile ini(file);
        // The result is kept and checked only after the limit and the filler are gone. A failing
        // QVERIFY returns at once and would leave the limit in force for later tests.
        const bool written = ini.write("DURUzuv", "par5", longValue);
        ::setrlimit(RLIMIT_FSIZE, &unlimited);
        if (fullFileSystem)
            filler.remove();

        QVERIFY(!written);
        QCOMPARE(ini.problem(), IniFile::Problem::CannotWrite);
        QVERIFY2(ini.problemString().contains(QDir::toNativeSeparators(file)),
                 qPrintable(ini.problemString()));
        QFile kept(file);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), old);
        // No half-written file may remain beside the old one. Hidden entries are listed too, so a
        // leftover whose name starts with a dot is also found.
        QCOMPARE(QDir(dirPath).entryList(QDir::Files | QDir::Hidden), QStringList{"DURUzuv.ini"});
        // init clears only m_dir, so a file on the small file system has to be removed here.
        QVERIFY(QFile::remove(file));
#endif
    }

    // One object reads the file once, yet sees what another program changed, and a write keeps
    // the other program's lines.
    void changesOnDiskAreSeen()
    {
        put("[DURUzuv]\npar5=COM1\n");
        IniFile ini(path());
        QCOMPARE(ini.read("DURUzuv", "par5"), QString("COM1"));
        QVERIFY(IniFile(path()).write("PortMap", "COM20", "/dev/pts/7"));
        QCOMPARE(ini.read("PortMap", "COM20"), QString("/dev/pts/7"));
        put("[DURUzuv]\npar5=COM2\n[PortMap]\nCOM20=/dev/pts/7\n"); // same inode, new size
        QCOMPARE(ini.read("DURUzuv", "par5"), QString("COM2"));
        // ini does not read between this write and its own. Had it written from what it
        // remembered, the COM21 line would be lost.
        QVERIFY(IniFile(path()).write("PortMap", "COM21", "/dev/pts/8"));
        QVERIFY(ini.write("DURUzuv", "par5", "COM3"));
        QCOMPARE(content(), QByteArray("[DURUzuv]\npar5=COM3\n[PortMap]\nCOM20=/dev/pts/7\n"
                                       "COM21=/dev/pts/8\n"));
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
