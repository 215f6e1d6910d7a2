// Start-up's check of the collection's place: the folders on the way to it, its own folders made the user's alone
// before its files are examined, another user's files and links refused in one message whose commands work.
#include "StartupFixture.h"

namespace {
// `path` as the refusals quote it in a command.
QString Quoted(const QString& path)
{
    return "'" + path + "'";
}
}  // namespace

// No file or folder of the collection that another user owns is ever opened or changed, nor one that a link stands
// for: each refuses the start with one message that names it (and the owner), and it is left as it was, open to
// others as they made it. The message says what mends it: the owner gives it back, or a copy of the user's own
// takes its place where the user can read it; a lock is only removed.
TEST_F(Startup, AFileOfTheCollectionThatAnotherUserOwnsIsNeverUsed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    constexpr uid_t kOther = 65534;
    const QString database = folder->file("voravizu/zaved.ryx");
    const QString lock = folder->file("voravizu/zaved.lock");
    QTemporaryDir theirs;
    ASSERT_EQ(::chmod(QFile::encodeName(theirs.path()).constData(), 0755), 0);
    const QString theirFile = theirs.path() + "/zaved.ryx";
    enum class Link { None, ToTheirs, ToOwn };
    const struct {
        const char* what;
        QString path;            // given to the other user, open to all; for a link, the collection's name
        QString givenBack = {};  // what the owner is to give back; "" for a lock or a link
        bool folder = false;
        Link link = Link::None;  // the collection's name is a link the user made
        bool pipe = false;       // a named pipe, which holds whoever opens it until another end is opened
    } cases[] = {
        {.what = "the database", .path = database, .givenBack = folder->file("voravizu")},
        {.what = "the password setting",
         .path = folder->file("voravizu/zaved.ini"),
         .givenBack = folder->file("voravizu")},
        {.what = "a journal", .path = database + "-journal", .givenBack = folder->file("voravizu")},
        {.what = "a write-ahead log", .path = database + "-wal", .givenBack = folder->file("voravizu")},
        {.what = "a shared-memory index", .path = database + "-shm", .givenBack = folder->file("voravizu")},
        {.what = "the collection's lock", .path = lock},
        {.what = "the folder voravizu",
         .path = folder->file("voravizu"),
         .givenBack = folder->file("voravizu"),
         .folder = true},
        {.what = "the backup folder",
         .path = folder->file("DBackup"),
         .givenBack = folder->file("DBackup"),
         .folder = true},
        {.what = "the backup copy", .path = folder->file("DBackup/zaved.ryx"), .givenBack = folder->file("DBackup")},
        {.what = "the error log", .path = folder->file("error.log"), .givenBack = folder->file("error.log")},
        {.what = "the error log, a named pipe",
         .path = folder->file("error.log"),
         .givenBack = folder->file("error.log"),
         .pipe = true},
        {.what = "the database, a link to theirs", .path = database, .link = Link::ToTheirs},
        {.what = "the database, a link to the user's own file", .path = database, .link = Link::ToOwn},
        {.what = "the lock, a link to the database", .path = lock, .link = Link::ToOwn},
    };
    AddOwnerRow();
    MakeBackup();
    const QByteArray pristine = testsupport::FileBytes(database);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NextCase();
        // What the other user holds: the file itself, or the file a link leads to.
        QString held = c.path;
        if (c.link != Link::None) {
            held = c.link == Link::ToTheirs ? theirFile : database + ".elsewhere";
            QFile::remove(held);
            ASSERT_TRUE(QFile::copy(database, held));
            ASSERT_TRUE(QFile::rename(c.path, c.path + ".kept") || !QFile::exists(c.path));
            ASSERT_TRUE(QFile::link(held, c.path));
        }
        if (c.pipe) {
            QFile::rename(held, held + ".kept");
            ASSERT_EQ(::mkfifo(QFile::encodeName(held).constData(), 0666), 0);
        }
        const bool made = !QFileInfo::exists(held);
        if (made) {
            ASSERT_TRUE(WriteAll(held, {}));
        }
        const QByteArray heldName = QFile::encodeName(held);
        if (c.link != Link::ToOwn) {
            ASSERT_EQ(::chown(heldName.constData(), kOther, kOther), 0);
            ASSERT_EQ(::chmod(heldName.constData(), c.folder ? 0777 : 0666), 0);
        }
        const unsigned mode = Mode(held);
        const QByteArray before = c.folder || c.pipe ? QByteArray() : testsupport::FileBytes(held);
        boxes->ExpectPrefix(c.link != Link::None ? "The collection's name " + c.path + " is a symbolic link.\r\n"
                                                 : "The collection's " + QString(c.folder ? "folder " : "file ") +
                                                       c.path + " belongs to another user (nobody).\r\n");
        const auto watch = FailOnOwnerForm();
        EXPECT_THROW(Main(WireCommands), ProgramEnded);
        EXPECT_EQ(ShutDownStatus(), 1);
        ASSERT_EQ(boxes->Shown().size(), 1u);
        EXPECT_EQ(boxes->Shown()[0].icon, Icon::Critical);
        const QString prompt = boxes->Shown()[0].prompt;
        EXPECT_TRUE(prompt.contains("It has been left as it is.")) << prompt.toStdString();
        // What to do: the owner gives back the folder that holds it, or the file itself; a copy of the user's own
        // takes the place of a file the user can read, or of a link; a lock is only removed.
        QStringList remedies;
        if (!c.givenBack.isEmpty())
            remedies << "    chown -R root: " + Quoted(c.givenBack) + "\r\n";
        if (c.path == lock)
            remedies << "    rm " + Quoted(lock) + "\r\n";
        else if (!c.folder && !c.pipe)
            remedies << "    cp " + Quoted(c.path) + " " + Quoted(c.path + ".own") + " && mv " +
                            Quoted(c.path + ".own") + " " + Quoted(c.path) + "\r\n";
        for (const QString& remedy : remedies)
            EXPECT_TRUE(prompt.contains(remedy)) << prompt.toStdString();
        EXPECT_EQ(prompt.contains("    cp "), !c.folder && !c.pipe && c.path != lock) << prompt.toStdString();
        EXPECT_EQ(theMainForm, nullptr);
        EXPECT_EQ(Mode(held), mode);
        if (!c.folder && !c.pipe) {
            EXPECT_EQ(testsupport::FileBytes(held), before);
        }
        if (c.link == Link::None || c.path != database) {
            EXPECT_EQ(testsupport::FileBytes(database), pristine);
        }
        // Put back as the user's own for the next row.
        if (c.pipe) {
            ASSERT_TRUE(QFile::remove(held));
            QFile::rename(held + ".kept", held);
        } else if (c.link != Link::None) {
            ASSERT_TRUE(QFile::remove(c.path));
            ASSERT_TRUE(QFile::remove(held));
            QFile::rename(c.path + ".kept", c.path);
        } else if (made) {
            ASSERT_TRUE(QFile::remove(held));
        } else {
            ASSERT_EQ(::chown(heldName.constData(), ::geteuid(), ::getegid()), 0);
            ASSERT_EQ(::chmod(heldName.constData(), c.folder ? 0700 : 0600), 0);
        }
    }
    // Once every file is the user's again, the collection starts as before.
    NextCase();
    ExpectStartOnOwnCollection();
}

namespace {
constexpr uid_t kOtherUser = 65534;  // nobody, with its group nogroup

// Runs each of `acts` in turn as the other user, in one process of its own, and returns what each returned (an errno,
// or 0 when it did what it tried); -1 for each when that process could not become that user. `acts` may only make
// system calls.
std::vector<int> AsTheOtherUser(const std::vector<std::function<int()>>& acts)
{
    std::vector<int> outcomes(acts.size(), -1);
    int results[2];
    if (::pipe(results) != 0)
        return outcomes;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(results[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0)
            ::_exit(1);
        for (const auto& act : acts) {
            const int outcome = act();
            if (::write(results[1], &outcome, sizeof outcome) != sizeof outcome)
                ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(results[1]);
    std::vector<int> told;
    for (int outcome = 0; ::read(results[0], &outcome, sizeof outcome) == sizeof outcome;)
        told.push_back(outcome);
    ::close(results[0]);
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
        told.size() == acts.size())
        outcomes = told;
    return outcomes;
}

// 0 when the system call's `result` says it succeeded, else its errno.
int Outcome(long result)
{
    return result == 0 ? 0 : errno;
}

ino_t Inode(const QString& path)
{
    struct stat st { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// The commands a refusal gives, one per line after four blanks, as a user would type them (root needs no sudo).
QStringList CommandsOf(const QString& prompt)
{
    QStringList commands;
    for (const QString& line : prompt.split("\r\n"))
        if (line.startsWith("    "))
            commands << line.mid(4).remove(QRegularExpression("^sudo "));
    return commands;
}

// Runs a command of a refusal in a shell, in the folder `in`; true when it succeeded.
bool RunCommand(const QString& command, const QString& in)
{
    QProcess shell;
    shell.setWorkingDirectory(in);
    shell.start("/bin/sh", {"-c", command});
    return shell.waitForFinished(testsupport::kPatienceMs) && shell.exitStatus() == QProcess::NormalExit &&
           shell.exitCode() == 0;
}
}  // namespace

// However another user may write the collection's folders, once start-up has examined a folder they can change
// nothing in it: at every step that follows (each file examined in it, and the end of the checks) the other user
// tries to swap the database with a file of their own, take the password setting away, plant a journal, and swap the
// backup copy; each is refused, and the start goes on with the user's own files. A start that examined the files
// before it closed their folder would let the first swap through.
TEST_F(Startup, NoOtherUserCanChangeTheCollectionOnceItIsChecked)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can play another user";
    AddOwnerRow();
    MakeBackup();
    // The other user may enter the program folder, not write it.
    ASSERT_EQ(::chmod(QFile::encodeName(folder->path()).constData(), 0755), 0);
    const QString collection = folder->file("voravizu");
    const QString backupFolder = folder->file("DBackup");
    const QString database = folder->file("voravizu/zaved.ryx");
    const QString setting = folder->file("voravizu/zaved.ini");
    const QString backup = folder->file("DBackup/zaved.ryx");
    QTemporaryDir theirs;
    const QString theirFile = theirs.path() + "/zaved.ryx";
    ASSERT_TRUE(QFile::copy(database, theirFile));
    for (const QString& path : {theirs.path(), theirFile})
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser), 0);
    const QByteArray their = testsupport::FileBytes(theirFile);
    const QString noAcls = testsupport::AddAclEntries(theirs.path(), "u:%u:rwx");
    const struct {
        const char* what;
        QString acl;    // entries for the other user on both folders ("": none)
        unsigned mode;  // the folders' mode bits
    } cases[] = {
        {"a user's entry of the access control lists", "u:65534:rwx", 0700},
        {"a group's entry of the access control lists", "g:65534:rwx", 0700},
        {"the mode bits", "", 0777},
    };
    // What the other user tries, as system calls on names fixed beforehand.
    const QByteArray db = QFile::encodeName(database), ini = QFile::encodeName(setting);
    const QByteArray journal = QFile::encodeName(database + "-journal"), copy = QFile::encodeName(backup);
    const QByteArray mine = QFile::encodeName(theirFile), stolen = QFile::encodeName(theirs.path() + "/zaved.ini");
    const struct {
        const char* what;
        QString folder;  // tried once start-up has examined this folder
        std::function<int()> act;
    } attempts[] = {
        {"swap the database with theirs", collection,
         [&] { return Outcome(::renameat2(AT_FDCWD, db.constData(), AT_FDCWD, mine.constData(), RENAME_EXCHANGE)); }},
        {"take the password setting away", collection,
         [&] { return Outcome(::rename(ini.constData(), stolen.constData())); }},
        {"plant a journal", collection,
         [&] {
             const int fd = ::open(journal.constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
             return fd >= 0 ? 0 : errno;
         }},
        {"swap the backup copy with theirs", backupFolder,
         [&] { return Outcome(::renameat2(AT_FDCWD, copy.constData(), AT_FDCWD, mine.constData(), RENAME_EXCHANGE)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.acl.isEmpty() && !noAcls.isEmpty()) {
            std::cout << "not tried: " << c.what << ": " << noAcls.toStdString() << "\n";
            continue;
        }
        NextCase();
        for (const QString& path : {collection, backupFolder}) {
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.mode), 0);
            if (!c.acl.isEmpty()) {
                ASSERT_EQ(testsupport::AddAclEntries(path, c.acl), "");
            }
        }
        // Before the start the other user may write the folders.
        ASSERT_EQ(AsTheOtherUser({[&] { return Outcome(::access(db.constData(), F_OK)); }}), std::vector<int>{0});
        const ino_t databaseInode = Inode(database), settingInode = Inode(setting), backupInode = Inode(backup);
        // At each step, from the moment a folder has been examined, through every file examined in it, to the end of
        // the checks, the other user tries what would change that folder.
        std::map<QString, std::vector<int>> outcomes;  // what each attempt met, at each step
        AfterCollectionEntryExamined = [&](const QString& examined) {
            std::vector<const char*> tried;
            std::vector<std::function<int()>> acts;
            for (const auto& attempt : attempts)
                if (examined == attempt.folder || examined.startsWith(attempt.folder + "/")) {
                    tried.push_back(attempt.what);
                    acts.push_back(attempt.act);
                }
            const std::vector<int> met = AsTheOtherUser(acts);
            for (size_t i = 0; i < tried.size(); ++i)
                outcomes[tried[i]].push_back(met[i]);
        };
        ExpectStartOnOwnCollection();
        AfterCollectionEntryExamined = nullptr;
        for (const auto& attempt : attempts) {
            ASSERT_FALSE(outcomes[attempt.what].empty()) << attempt.what;
            for (const int outcome : outcomes[attempt.what])
                EXPECT_EQ(outcome, EACCES) << attempt.what;
        }
        EXPECT_EQ(Inode(database), databaseInode);
        EXPECT_EQ(Inode(setting), settingInode);
        EXPECT_EQ(Inode(backup), backupInode);
        EXPECT_FALSE(QFile::exists(database + "-journal"));
        EXPECT_EQ(testsupport::FileBytes(theirFile), their);
        // The folders are the user's alone: the mode's group bits took every entry of the lists with them.
        EXPECT_EQ(Mode(collection), 0700u);
        EXPECT_EQ(Mode(backupFolder), 0700u);
    }
    if (!noAcls.isEmpty())
        GTEST_SKIP() << "the access control lists were not tried: " << noAcls.toStdString();
}

// A folder on the way to the collection that another user may change (the program folder, or any folder above it)
// lets that user move the collection away after any check: the start is refused before anything of the collection
// is opened or changed, and the message names the folder with a command that mends it. A sticky folder above it (as
// /tmp is) lets nobody move what is not theirs, and passes.
TEST_F(Startup, AFolderOnTheWayThatOthersMayChangeRefusesTheStart)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    AddOwnerRow();
    const QString program = folder->path();
    const QString database = folder->file("voravizu/zaved.ryx");
    QTemporaryDir above;
    const QString moved = above.path() + "/program";
    const QString noAcls = testsupport::AddAclEntries(above.path(), "u:%u:rwx");
    const struct {
        const char* what;
        bool above;           // the folder changed is the one above the program folder
        unsigned mode;        // its mode bits
        QString acl = {};     // an entry of its access control list
        uid_t owner = 0;      // its owner
        bool starts = false;  // the start goes on
    } cases[] = {
        {.what = "the program folder, a user's entry", .above = false, .mode = 0755, .acl = "u:65534:rwx"},
        {.what = "the program folder, a group's entry", .above = false, .mode = 0755, .acl = "g:65534:rwx"},
        {.what = "the program folder, its mode bits", .above = false, .mode = 0757},
        {.what = "the program folder, another user's", .above = false, .mode = 0755, .owner = kOtherUser},
        {.what = "the folder above, a user's entry", .above = true, .mode = 0755, .acl = "u:65534:rwx"},
        {.what = "the folder above, its mode bits", .above = true, .mode = 0777},
        {.what = "the folder above, another user's", .above = true, .mode = 0755, .owner = kOtherUser},
        {.what = "the folder above, sticky", .above = true, .mode = 01777, .starts = true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.acl.isEmpty() && !noAcls.isEmpty()) {
            std::cout << "not tried: " << c.what << ": " << noAcls.toStdString() << "\n";
            continue;
        }
        NextCase();
        QFile::remove(folder->file("error.log"));
        QFile::remove(folder->file("voravizu/zaved.lock"));
        ASSERT_EQ(::chmod(QFile::encodeName(folder->file("voravizu")).constData(), 0750), 0);
        // A row about the folder above moves the program folder into it for the while.
        std::optional<testsupport::EnvironmentGuard> registry;
        const QString at = c.above ? moved : program;
        if (c.above) {
            ASSERT_EQ(::rename(QFile::encodeName(program).constData(), QFile::encodeName(moved).constData()), 0);
            rt::SetAppPath(moved);
            QDir::setCurrent(moved);
            registry.emplace("KESTROVA_REGISTRY", QFile::encodeName(moved + "/.registry/registry.ini"));
        }
        const QString changed = c.above ? above.path() : program;
        const QByteArray name = QFile::encodeName(changed);
        ASSERT_EQ(::chmod(name.constData(), c.mode), 0);
        if (!c.acl.isEmpty()) {
            ASSERT_EQ(testsupport::AddAclEntries(changed, c.acl), "");
        }
        ASSERT_EQ(::chown(name.constData(), c.owner, c.owner), 0);
        const QByteArray before = testsupport::FileBytes(at + "/voravizu/zaved.ryx");
        // A program folder moved elsewhere cannot start whole in this process, which has loaded the library of its
        // first place: there the collection's check stands for the start.
        const auto starts = [&] {
            if (c.above) {
                EXPECT_TRUE(CheckCollection());
                return;
            }
            NextCase();
            ExpectBackupQuestion(Answer::No);
            EXPECT_EQ(Main(WireCommands), 0);
            EXPECT_EQ(strOwnerName, "Ann Lee");
        };
        if (c.starts) {
            starts();
            EXPECT_TRUE(boxes->Shown().empty());
        } else {
            boxes->ExpectPrefix("The collection's place is not safe: the folder \"" + changed + "\" ");
            const auto watch = FailOnOwnerForm();
            EXPECT_THROW(Main(WireCommands), ProgramEnded);
            EXPECT_EQ(ShutDownStatus(), 1);
            ASSERT_EQ(boxes->Shown().size(), 1u);
            const QString prompt = boxes->Shown()[0].prompt;
            EXPECT_EQ(boxes->Shown()[0].icon, Icon::Critical);
            // Nothing of the collection was opened, made or changed, nor written where another user may reach.
            EXPECT_EQ(testsupport::FileBytes(at + "/voravizu/zaved.ryx"), before);
            EXPECT_FALSE(QFile::exists(at + "/voravizu/zaved.lock"));
            EXPECT_FALSE(QFile::exists(at + "/error.log"));
            EXPECT_EQ(Mode(at + "/voravizu"), 0750u);
            EXPECT_EQ(objEngine, nullptr);
            // The remedy works: the user's own folder made writable by its owner alone starts; another user's is
            // left to a copy of the program folder.
            const QStringList commands = CommandsOf(prompt);
            ASSERT_EQ(commands.size(), 1) << prompt.toStdString();
            if (c.owner == kOtherUser) {
                EXPECT_TRUE(prompt.contains("It belongs to nobody, who may change it whatever its mode."))
                    << prompt.toStdString();
                EXPECT_EQ(commands[0], "cp -a " + Quoted(at) + " ~/Kestrova");
            } else {
                EXPECT_EQ(commands[0], "chmod go-w " + Quoted(changed));
                EXPECT_TRUE(RunCommand(commands[0], at));
                starts();
            }
        }
        EndRun();
        // Back as it was for the next row.
        if (!c.acl.isEmpty()) {
            ASSERT_TRUE(RunCommand("setfacl -b " + Quoted(changed), at));
        }
        ASSERT_EQ(::chown(name.constData(), 0, 0), 0);
        ASSERT_EQ(::chmod(name.constData(), 0700), 0);
        if (c.above) {
            registry.reset();
            ASSERT_EQ(::rename(QFile::encodeName(moved).constData(), QFile::encodeName(program).constData()), 0);
            rt::SetAppPath(program);
            QDir::setCurrent(program);
        }
    }
    if (!noAcls.isEmpty())
        GTEST_SKIP() << "the access control lists were not tried: " << noAcls.toStdString();
}

// Files of the collection that another user owns (as when root restored a collection from a backup copy, mode 0600)
// are all named in one message, with what mends them: the administrator gives them back with the command it names;
// where the user can read a file and write its folder, a copy of the user's own may take its place instead. Each
// command works as given, the copies made by the user alone.
TEST_F(Startup, EveryFileOfAnotherUserIsNamedInOneRefusalWhoseCommandsWork)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    AddOwnerRow();
    MakeBackup();
    rt::AppendErrorLog(folder->path(), "title", QStringList{"entry"});
    const QStringList files = {folder->file("voravizu/zaved.ryx"), folder->file("voravizu/zaved.ini"),
                               folder->file("DBackup/zaved.ryx"), folder->file("error.log")};
    const struct {
        const char* what;
        unsigned mode;         // the files' mode
        unsigned programMode;  // the program folder's
        QStringList copied;    // the files of which a copy is offered, and made here
    } cases[] = {
        {"restored by root, for root alone", 0600, 0700, {}},
        {"readable by all", 0644, 0700, files},
        {"readable by all, the log in a folder the user may not write", 0644, 0555, files.mid(0, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NextCase();
        for (const QString& file : files) {
            ASSERT_EQ(::chown(QFile::encodeName(file).constData(), kOtherUser, kOtherUser), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.mode), 0);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(folder->path()).constData(), c.programMode), 0);
        boxes->ExpectPrefix("The collection's file " + files[0] + " belongs to another user (nobody).\r\n");
        {
            const testsupport::ModesApply asAnyUser;
            const auto watch = FailOnOwnerForm();
            EXPECT_THROW(Main(WireCommands), ProgramEnded);
        }
        ASSERT_EQ(boxes->Shown().size(), 1u);
        const QString prompt = boxes->Shown()[0].prompt;
        for (const QString& file : files)
            EXPECT_TRUE(prompt.contains("The collection's file " + file + " belongs to another user (nobody).\r\n"))
                << prompt.toStdString();
        EXPECT_TRUE(prompt.contains("They have been left as they are.")) << prompt.toStdString();
        EXPECT_TRUE(prompt.contains("the administrator must give them back to you")) << prompt.toStdString();
        const QStringList commands = CommandsOf(prompt);
        const QString giveBack = "chown -R root: " + Quoted(folder->file("voravizu")) + " " +
                                 Quoted(folder->file("DBackup")) + " " + Quoted(folder->file("error.log"));
        QStringList expected = {giveBack};
        for (const QString& file : c.copied)
            expected << "cp " + Quoted(file) + " " + Quoted(file + ".own") + " && mv " + Quoted(file + ".own") + " " +
                            Quoted(file);
        EXPECT_EQ(commands, expected) << prompt.toStdString();
        EndRun();
        {
            // The copies, made by the user alone.
            const testsupport::ModesApply asAnyUser;
            for (const QString& command : commands.mid(1))
                EXPECT_TRUE(RunCommand(command, folder->path())) << command.toStdString();
        }
        // What no copy took the place of, the administrator gives back.
        if (c.copied != files) {
            EXPECT_TRUE(RunCommand(giveBack, folder->path()));
        }
        ASSERT_EQ(::chmod(QFile::encodeName(folder->path()).constData(), 0700), 0);
        NextCase();
        ExpectStartOnOwnCollection();
    }
}

// A symbolic link in the place of a file or folder of the collection is followed by nothing of it, wherever it
// leads: the start is refused, and the command the refusal gives puts a copy of what the link leads to in its place.
TEST_F(Startup, ALinkInTheCollectionsPlaceGivesWayToACopyOfWhatItLeadsTo)
{
    AddOwnerRow();
    MakeBackup();
    QTemporaryDir elsewhere;
    const struct {
        const char* what;
        QString name;  // of the collection, replaced by a link to the same thing elsewhere
    } cases[] = {
        {"the database", folder->file("voravizu/zaved.ryx")},
        {"the folder voravizu", folder->file("voravizu")},
        {"the backup folder", folder->file("DBackup")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NextCase();
        const QString moved = elsewhere.path() + "/" + QFileInfo(c.name).fileName();
        ASSERT_EQ(::rename(QFile::encodeName(c.name).constData(), QFile::encodeName(moved).constData()), 0);
        ASSERT_TRUE(QFile::link(moved, c.name));
        boxes->ExpectPrefix("The collection's name " + c.name + " is a symbolic link.\r\n");
        {
            const testsupport::ModesApply asAnyUser;
            const auto watch = FailOnOwnerForm();
            EXPECT_THROW(Main(WireCommands), ProgramEnded);
        }
        ASSERT_EQ(boxes->Shown().size(), 1u);
        const QString prompt = boxes->Shown()[0].prompt;
        const QStringList commands = CommandsOf(prompt);
        ASSERT_EQ(commands.size(), 1) << prompt.toStdString();
        EndRun();
        {
            const testsupport::ModesApply asAnyUser;
            EXPECT_TRUE(RunCommand(commands[0], folder->path())) << commands[0].toStdString();
        }
        EXPECT_FALSE(QFileInfo(c.name).isSymLink());
        NextCase();
        ExpectStartOnOwnCollection();
    }
}

// On a file system mounted read-only (a read-only bind mount of the program folder) the refusal names it as such,
// not the modes, which chmod could not change there, whatever they are; mounted for writing again, the collection
// starts.
TEST_F(Startup, AReadOnlyFileSystemIsNamedAsSuch)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can mount a file system";
    AddOwnerRow();
    const QByteArray path = QFile::encodeName(folder->path());
    if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "no bind mount can be made here: " << std::strerror(errno);
    const std::unique_ptr<const QByteArray, void (*)(const QByteArray*)> unmount(&path, [](const QByteArray* mounted) {
        ::umount2(mounted->constData(), MNT_DETACH);
    });
    const QByteArray database = QFile::encodeName(folder->file("voravizu/zaved.ryx"));
    const QByteArray collection = QFile::encodeName(folder->file("voravizu"));
    const struct {
        const char* what;
        unsigned databaseMode, folderMode;
    } cases[] = {
        {"the user's alone", 0600, 0700},
        {"a database the user made read-only", 0400, 0700},
        {"a folder others may read", 0600, 0755},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NextCase();
        ASSERT_EQ(::chmod(database.constData(), c.databaseMode), 0);
        ASSERT_EQ(::chmod(collection.constData(), c.folderMode), 0);
        ASSERT_EQ(::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
        boxes->ExpectPrefix("The collection database " + folder->file("voravizu/zaved.ryx") +
                            " lies on a file system that is mounted read-only.\r\n\r\n");
        {
            const testsupport::ModesApply asAnyUser;
            const auto watch = FailOnOwnerForm();
            EXPECT_THROW(Main(WireCommands), ProgramEnded);
        }
        ASSERT_EQ(boxes->Shown().size(), 1u);
        EXPECT_FALSE(boxes->Shown()[0].prompt.contains("chmod")) << boxes->Shown()[0].prompt.toStdString();
        EXPECT_TRUE(boxes->Shown()[0].prompt.contains("mount that file system for writing again"));
        EndRun();
        ASSERT_EQ(::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND, nullptr), 0);
        ASSERT_EQ(::chmod(database.constData(), 0600), 0);
    }
    NextCase();
    ExpectStartOnOwnCollection();
}

// A folder of the collection whose others' access cannot be taken away (here one made immutable, whose mode nobody
// may change) is not taken as the user's alone: the start is refused and names it, and nothing of it is opened.
TEST_F(Startup, AFolderThatCannotBeMadeTheUsersAloneRefusesTheStart)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a folder immutable";
    AddOwnerRow();
    const QString collection = folder->file("voravizu");
    ASSERT_EQ(::chmod(QFile::encodeName(collection).constData(), 0755), 0);
    if (!RunCommand("chattr +i " + Quoted(collection), folder->path()))
        GTEST_SKIP() << "this file system keeps no immutable flag";
    const std::unique_ptr<const QString, void (*)(const QString*)> mutableAgain(&collection, [](const QString* path) {
        RunCommand("chattr -i " + Quoted(*path), "/");
    });
    boxes->ExpectPrefix("The collection's place is not safe: the folder \"" + collection +
                        "\" cannot be made yours alone (");
    const auto watch = FailOnOwnerForm();
    EXPECT_THROW(Main(WireCommands), ProgramEnded);
    EXPECT_EQ(objEngine, nullptr);
    EXPECT_EQ(Mode(collection), 0755u);
    EXPECT_FALSE(QFile::exists(collection + "/zaved.lock"));
}
