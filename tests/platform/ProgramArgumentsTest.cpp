// The command line of the notebook program split between Qt and the program, by a program of its
// own so that Qt really takes its options.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file named like one of Qt's options is the user's file and Qt never sees it; the same text
// that names no file is Qt's option. The files keep their order among the other arguments.
TEST(ProgramArguments, AnExistingFileIsNeverTakenAsAQtOption)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"-reverse", "-style=x.qon", "book.qon"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name;
    }
    struct Case {
        QStringList arguments;
        QStringList kept;
        bool reversed;
    } cases[] = {
        {{"-reverse"}, {"arg -reverse"}, false},
        {{"-style=x.qon", "book.qon"}, {"arg -style=x.qon", "arg book.qon"}, false},
        {{"book.qon", "./-reverse"}, {"arg book.qon", "arg ./-reverse"}, false},
        {{"book.qon", "missing.qon"}, {"arg book.qon", "arg missing.qon"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        probe.setProcessEnvironment(environment);
        probe.setWorkingDirectory(dir.path());
        probe.start(QStringLiteral(ARGUMENTS_PROBE), c.arguments);
        ASSERT_TRUE(probe.waitForFinished(60000));
        EXPECT_EQ(probe.exitCode(), 0);
        QStringList lines = QString::fromLocal8Bit(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.takeLast(), c.reversed ? "reversed" : "forward");
        EXPECT_EQ(lines, c.kept);
    }

    // In another folder the same text names no file: it is Qt's option.
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    probe.setProcessEnvironment(environment);
    probe.setWorkingDirectory(QDir::rootPath());
    probe.start(QStringLiteral(ARGUMENTS_PROBE), {QStringLiteral("-reverse")});
    ASSERT_TRUE(probe.waitForFinished(60000));
    EXPECT_EQ(QString::fromLocal8Bit(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              QStringList{"reversed"});
}

} // namespace
