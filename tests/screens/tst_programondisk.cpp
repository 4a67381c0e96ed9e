// What the target board window reads of the program set on disk, when a file of the set is not
// a file.

#include <sys/stat.h>

#include <QtTest>
#include <filesystem>
#include <functional>

#include "screens/targetboard/ProgramOnDisk.h"
#include "tests/support/TempFolder.h"

using varnox::testing::TempFolder;
namespace fs = std::filesystem;

class tst_ProgramOnDisk : public QObject {
    Q_OBJECT

private slots:
    void somethingOtherThanAFileIsAPathFileAccessError_data();
    void somethingOtherThanAFileIsAPathFileAccessError();
};

using Make = std::function<void(const fs::path&)>;
Q_DECLARE_METATYPE(Make)

// A FIFO would hold the window's read for ever, a device give no program: each is reported as
// a file that cannot be opened.
void tst_ProgramOnDisk::somethingOtherThanAFileIsAPathFileAccessError_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<Make>("make");
    const Make folder = [](const fs::path& path) { fs::create_directory(path); };
    const Make fifo = [](const fs::path& path) { QCOMPARE(::mkfifo(path.c_str(), 0600), 0); };
    const Make device = [](const fs::path& path) { fs::create_symlink("/dev/null", path); };
    for (const QString name : {"P.TVR", "P.REV"}) {
        QTest::newRow(qPrintable(name + " folder")) << name << folder;
        QTest::newRow(qPrintable(name + " fifo")) << name << fifo;
        QTest::newRow(qPrintable(name + " device")) << name << device;
    }
}

void tst_ProgramOnDisk::somethingOtherThanAFileIsAPathFileAccessError() {
    QFETCH(QString, name);
    QFETCH(Make, make);
    TempFolder folder;
    folder.write("P.TVR", "D\r\n");
    folder.write("P.REV", "CANTEST:?02\r\n");
    fs::remove(folder.path() / name.toStdString());
    make(folder.path() / name.toStdString());

    const auto read = varnox::screens::readProgramOnDisk(folder.path() / "P.TVR");

    QVERIFY(read.error.has_value());
    QCOMPARE(read.error->number, 75);
    QCOMPARE(read.error->description, QString("Path/File access error"));
}

QTEST_GUILESS_MAIN(tst_ProgramOnDisk)
#include "tst_programondisk.moc"
