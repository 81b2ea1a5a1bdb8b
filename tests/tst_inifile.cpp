#include "link/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestIniFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path() const { return m_dir.filePath("DURUzuv.ini"); }
    void put(const QByteArray &content)
    {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    QByteArray content() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void init() { QFile::remove(path()); }

    void newFileHoldsNineLinesInOrder()
    {
        IniFile ini(path());
        const char *keys[][2] = {{"par5", "COM3"},   {"par4", "9600"},   {"par1", "1"},
                                 {"par3", "n"},      {"par2", "8"},      {"par0", "0"},
                                 {"InBuff", "2048"}, {"OutBuff", "2048"}};
        for (const auto &[key, value] : keys)
            QVERIFY(ini.write("DURUzuv", key, value));
#ifdef Q_OS_WIN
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
        changed.replace("PAR5 = COM7  ", "PAR5 = COM10");
        QTest::newRow("value replaced, key and blanks kept") << handWritten << "par5"
                                                             << "COM10" << changed;
        QByteArray appended = handWritten;
        appended.replace("par0=1\r\n", "par0=1\r\nInBuff=2048\r\n");
        QTest::newRow("missing key ends its section") << handWritten << "InBuff"
                                                      << "2048" << appended;
        QTest::newRow("missing section after a last line without end")
            << QByteArray("[Other]\nx=1") << "par5"
            << "COM3" << QByteArray("[Other]\nx=1\n[DURUzuv]\npar5=COM3\n");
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
        QTest::newRow("UTF-8 mark before the section")
            << QByteArray("\xEF\xBB\xBF[DURUzuv]\r\npar5=COM4\r\n") << "DURUzuv"
            << "par5"
            << "COM4";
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
        if (!file.isEmpty())
            put(file);
        QCOMPARE(IniFile(path()).read(section, key), value);
    }

    void keysOfASection()
    {
        put("[PortMap]\r\nCOM1=/dev/a\r\n; COM2=/dev/b\r\n\r\n com20 = /dev/c\r\n"
            "[portmap2]\r\nCOM3=/dev/d\r\n");
        const IniFile ini(path());
        QCOMPARE(ini.keys("portmap"), QStringList({"COM1", "com20"}));
        QCOMPARE(ini.keys("Missing"), QStringList());
        QCOMPARE(IniFile(m_dir.filePath("none.ini")).keys("PortMap"), QStringList());
    }

    void lineBreaksAreRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("value with LF") << "par5"
                                       << "COM3\npar0=7";
        QTest::newRow("value with CR") << "par5"
                                       << "COM3\r";
        QTest::newRow("key with '='") << "par5=x"
                                      << "COM3";
    }
    void lineBreaksAreRefused()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        put("[DURUzuv]\npar5=COM1\n");
        QVERIFY(!IniFile(path()).write("DURUzuv", key, value));
        QCOMPARE(content(), QByteArray("[DURUzuv]\npar5=COM1\n"));
    }

    void unwritableDirectoryFails()
    {
        QTemporaryDir dir;
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        if (QFile probe(dir.filePath("probe")); probe.open(QIODevice::WriteOnly))
            QSKIP("this user writes everywhere (root)");
        QVERIFY(!IniFile(dir.filePath("DURUzuv.ini")).write("DURUzuv", "par5", "COM3"));
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
