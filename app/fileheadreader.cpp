#include "app/fileheadreader.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <QDir>
#include <QString>
#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <charconv>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

using Clock = std::chrono::steady_clock;

struct CFileHeadReader::State
{
    struct Request
    {
        std::uint64_t id = 0;
        CString path;
        // The path as its words read, by which a file read by a thread is known.
        std::string clean;
        std::size_t most = 0;
        std::optional<dev_t> device;
    };

    State(ReadFunction readFunction, CFileHeadReader* owner, Clock::duration lonePatience)
        : read(std::move(readFunction)), patience(lonePatience), reader(owner)
    {
    }

    const ReadFunction read;
    // How long a read of a file that its device found lasts before one more thread may read
    // files of that device.
    const Clock::duration patience;
    // Only copied into what is posted to the receiver: it is called on the interface thread,
    // where the receiver, and so the reader, still lives.
    CFileHeadReader* const reader;
    std::mutex mutex;
    // Under the mutex: the request to read next, whether the present thread lives, its number
    // (a thread of another number was left to its read) and when it started its read, and
    // where to post answers, null once the reader or the application goes.
    std::optional<Request> waiting;
    bool working = false;
    std::uint64_t thread = 0;
    Clock::time_point readSince;
    QObject* receiver = nullptr;
};

namespace {

// A read is taken as a lone file's, and not its mount's, once it lasts this many times the
// reader's stuck time: long past what a slow disk takes, and still within a second or two.
constexpr int kLoneReadStuckTimes = 3;

// Threads that may read files of one device at once, half the program's, so that a device
// holding files whose reads never end leaves the other half to the other devices. Past it,
// the device's further files wait, with no answer (the dialog shows "Not Available"), until
// one of its reads ends.
constexpr int kMostThreadsOfADevice = CFileHeadReader::kMostThreads / 2;

// A place for each thread of every reader, taken as the thread is started and left as it
// ends: a thread left in a read that never ends keeps its place. A place notes the file its
// thread reads, or is about to read, so that a file is read by one thread at a time however
// often it is asked for, and the file's device, so that a mount that stopped answering holds
// one place however many of its files are asked for.
struct CThreadPlace
{
    bool taken = false;
    std::optional<dev_t> device;
    // The clean path of the file; empty once its read ended.
    std::string file;
    // When the thread moved onto the device or began its read, and whether it reads a
    // regular file that the device found for it.
    Clock::time_point since;
    bool found = false;
};
struct CThreadPlaces
{
    std::mutex mutex;
    std::array<CThreadPlace, CFileHeadReader::kMostThreads> places{};
};
// Never destroyed, so that a thread still in its read as the program ends finds them whole.
CThreadPlaces& Places()
{
    static auto* const places = new CThreadPlaces;
    return *places;
}

// Whether the thread in the place (a new one for a place past the last) may read the file of
// the device: no other thread reads that file, and every other thread that reads a file of
// the device, fewer than a device's most, has read for `patience` a file the device found. A
// mount that stopped answering finds no file, and so keeps to one thread; a disk that found
// files whose reads never end answers, and has one more thread for each. Under the places'
// mutex.
bool MayRead(const std::string& file, const std::optional<dev_t>& device, std::size_t place,
             Clock::duration patience)
{
    const Clock::time_point now = Clock::now();
    int others = 0;
    bool stuck = true;
    const auto& places = Places().places;
    for (std::size_t other = 0; other < places.size(); ++other)
    {
        const CThreadPlace& there = places[other];
        if (other == place || !there.taken)
            continue;
        if (!file.empty() && there.file == file)
            return false;
        if (!device || there.device != device)
            continue;
        ++others;
        stuck = stuck && there.found && now - there.since >= patience;
    }
    return others == 0 || (others < kMostThreadsOfADevice && stuck);
}

// A place for a thread to read the file of the device: none while every place is taken or
// the file or the device may not be read.
std::optional<std::size_t> TakeThreadPlace(const std::string& file, const std::optional<dev_t>& device,
                                           Clock::duration patience)
{
    auto& [mutex, places] = Places();
    const std::lock_guard lock(mutex);
    if (!MayRead(file, device, places.size(), patience))
        return std::nullopt;
    for (std::size_t place = 0; place < places.size(); ++place)
        if (!places[place].taken)
        {
            places[place] = {true, device, file, Clock::now(), false};
            return place;
        }
    return std::nullopt;
}

// Notes the file and the device the thread in the place reads next; false, and nothing
// noted, while they may not be read.
bool NoteFileRead(std::size_t place, const std::string& file, const std::optional<dev_t>& device,
                  Clock::duration patience)
{
    auto& [mutex, places] = Places();
    const std::lock_guard lock(mutex);
    if (!MayRead(file, device, place, patience))
        return false;
    places[place] = {true, device, file, Clock::now(), false};
    return true;
}

// Notes the device the thread in the place walks onto; false, and nothing noted, while the
// device may not be read.
bool NoteDeviceRead(std::size_t place, const std::optional<dev_t>& device, Clock::duration patience)
{
    auto& [mutex, places] = Places();
    const std::lock_guard lock(mutex);
    if (!MayRead({}, device, place, patience))
        return false;
    places[place].device = device;
    places[place].since = Clock::now();
    places[place].found = false;
    return true;
}

// Notes that the thread in the place starts its read, of a regular file its device found or
// not.
void NoteReadStarts(std::size_t place, bool found)
{
    auto& [mutex, places] = Places();
    const std::lock_guard lock(mutex);
    places[place].since = Clock::now();
    places[place].found = found;
}

// Notes that the thread in the place reads neither its file nor its device any more.
void NoteReadEnds(std::size_t place)
{
    auto& [mutex, places] = Places();
    const std::lock_guard lock(mutex);
    places[place] = {true, std::nullopt, {}, Clock::now(), false};
}

void LeaveThreadPlace(std::size_t place)
{
    auto& [mutex, places] = Places();
    const std::lock_guard lock(mutex);
    places[place] = {};
}

// Undoes the mount table's escapes of a mount point: a space, a tab, a line's end and a
// backslash are written as three octal digits after a backslash.
std::string UnescapeMountPoint(std::string_view field)
{
    std::string point;
    for (std::size_t at = 0; at < field.size(); ++at)
    {
        unsigned int code = 0;
        if (field[at] == '\\' && field.size() - at > 3 &&
            std::from_chars(field.data() + at + 1, field.data() + at + 4, code, 8).ptr == field.data() + at + 4)
        {
            point += static_cast<char>(code);
            at += 3;
        }
        else
            point += field[at];
    }
    return point;
}

bool LiesUnder(std::string_view path, std::string_view mountPoint)
{
    return path.starts_with(mountPoint) &&
           (mountPoint.ends_with('/') || path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

struct CMount
{
    std::string point;
    dev_t device = 0;
};

// A line of the mount table: mount id, parent id, major:minor, root, mount point, and more.
std::optional<CMount> ReadMountLine(const std::string& line)
{
    std::istringstream fields(line);
    std::string id, parent, numbers, root, point;
    if (!(fields >> id >> parent >> numbers >> root >> point))
        return std::nullopt;
    const std::size_t colon = numbers.find(':');
    unsigned int major = 0, minor = 0;
    if (colon == std::string::npos ||
        std::from_chars(numbers.data(), numbers.data() + colon, major).ptr != numbers.data() + colon ||
        std::from_chars(numbers.data() + colon + 1, numbers.data() + numbers.size(), minor).ptr !=
            numbers.data() + numbers.size())
        return std::nullopt;
    return CMount{UnescapeMountPoint(point), makedev(major, minor)};
}

// The system's mount table. It is the kernel's own record, read without a word to any
// mount, and read anew for each request, since mounts come and go while the program runs (a
// removable disk, a share mounted when first visited).
std::vector<CMount> ReadMountTable()
{
    std::vector<CMount> mounts;
    std::ifstream table("/proc/self/mountinfo");
    for (std::string line; std::getline(table, line);)
        if (std::optional<CMount> mount = ReadMountLine(line))
            mounts.push_back(std::move(*mount));
    return mounts;
}

// The device of the mount that the clean absolute path lies under by its words; none for a
// path under no mount of the table.
std::optional<dev_t> MountDeviceOf(std::string_view clean, const std::vector<CMount>& mounts)
{
    const CMount* under = nullptr;
    for (const CMount& mount : mounts)
        // A later mount on the same point hides the earlier ones.
        if (LiesUnder(clean, mount.point) && (under == nullptr || mount.point.size() >= under->point.size()))
            under = &mount;
    if (under == nullptr)
        return std::nullopt;
    return under->device;
}

std::string CleanPath(const CString& path)
{
    return QDir::cleanPath(QString::fromStdString(path.ToUtf8())).toStdString();
}

// The device of the mount that the clean path lies under by its words; none for a path that
// is not absolute. Asking the file, or any folder on its way, for its device may wait on the
// mount as long as its read would, and so is never done on the interface thread: its links
// are followed on the reader's thread (FollowLinks).
std::optional<dev_t> MountDevice(const std::string& clean)
{
    if (!clean.starts_with('/'))
        return std::nullopt;
    return MountDeviceOf(clean, ReadMountTable());
}

// The parts of a path between its slashes, in reverse order: the next one to walk is last.
std::vector<std::string> PartsToWalk(std::string_view path)
{
    std::vector<std::string> parts;
    for (std::size_t end = path.size(); end > 0;)
    {
        const std::size_t slash = path.rfind('/', end - 1);
        const std::size_t begin = slash == std::string_view::npos ? 0 : slash + 1;
        if (begin < end)
            parts.emplace_back(path.substr(begin, end - begin));
        end = slash == std::string_view::npos ? 0 : slash;
    }
    return parts;
}

// The path that the parts walked and those still ahead read as, "." and ".." taken by their
// words.
std::string WordsOf(const std::vector<std::string>& walked, const std::vector<std::string>& ahead)
{
    std::vector<std::string_view> parts(walked.begin(), walked.end());
    for (auto part = ahead.rbegin(); part != ahead.rend(); ++part)
        if (*part == "..")
        {
            if (!parts.empty())
                parts.pop_back();
        }
        else if (*part != ".")
            parts.push_back(*part);
    std::string words;
    for (const std::string_view part : parts)
        (words += '/') += part;
    return words.empty() ? "/" : words;
}

// The link's target; none for one that cannot be read or is longer than a path may be.
std::optional<std::string> ReadLink(const std::string& path)
{
    std::array<char, PATH_MAX> target{};
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) == target.size())
        return std::nullopt;
    return std::string(target.data(), static_cast<std::size_t>(length));
}

// Links followed on one path at the most, as the system follows them when it opens one.
constexpr int kMostLinks = 40;

struct CWalk
{
    // The path ends at a regular file.
    bool found = false;
    // The device of a mount the walk was not let onto.
    std::optional<dev_t> refused;
};

// Follows the links of the absolute path one part at a time, as the system does when it
// opens it, so that the file's read is held against the device of the mount the file lies
// on: a link in a local folder may lead into a mount that stopped answering. No part is
// looked at before `enter` let the walk onto the device of the mount that the path, as it
// reads after the links followed so far, lies under; that is the device the walk started on
// (`device`) until a link leads elsewhere. A part that cannot be looked at ends the walk, as
// it ends the open.
CWalk FollowLinks(const std::string& path, const std::vector<CMount>& mounts, std::optional<dev_t> device,
                  const std::function<bool(dev_t)>& enter)
{
    std::vector<std::string> walked;
    std::vector<std::string> ahead = PartsToWalk(path);
    CWalk walk;
    for (int links = 0; !ahead.empty();)
    {
        const std::optional<dev_t> under = MountDeviceOf(WordsOf(walked, ahead), mounts);
        if (under && under != device)
        {
            if (!enter(*under))
                return {false, under};
            device = under;
        }
        std::string part = std::move(ahead.back());
        ahead.pop_back();
        walk.found = false;
        if (part == "." || part == "..")
        {
            if (part == ".." && !walked.empty())
                walked.pop_back();
            continue;
        }
        walked.push_back(std::move(part));
        const std::string at = WordsOf(walked, {});
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0)
            return {};
        walk.found = S_ISREG(info.st_mode);
        if (!S_ISLNK(info.st_mode))
            continue;
        walked.pop_back();
        const std::optional<std::string> target = ReadLink(at);
        if (!target || ++links > kMostLinks)
            return {};
        if (target->starts_with('/'))
            walked.clear();
        const std::vector<std::string> targetParts = PartsToWalk(*target);
        ahead.insert(ahead.end(), targetParts.begin(), targetParts.end());
    }
    return walk;
}

// Follows the path to the mount its file lies on, moving the place onto each device the walk
// enters; the place holds the device of the path's words as the walk starts.
CWalk WalkToFile(const CString& path, const std::optional<dev_t>& device, std::size_t place,
                 Clock::duration patience)
{
    // A path under no mount holds no device, and has none to find.
    if (!device)
        return {};
    return FollowLinks(path.ToUtf8(), ReadMountTable(), device,
                       [&](dev_t next) { return NoteDeviceRead(place, next, patience); });
}

std::shared_ptr<const CFileHead> ReadHead(const CFileHeadReader::ReadFunction& read, const CString& path,
                                          std::size_t most)
{
    try
    {
        return std::make_shared<const CFileHead>(read(path, most));
    }
    catch (const std::bad_alloc&)
    {
        // A head too large to hold reads as no head.
        return std::make_shared<const CFileHead>();
    }
}

}  // namespace

CFileHead ReadFileHead(const CString& path, std::size_t most)
{
    CFileHead head;
    const int fd = ::open(path.ToUtf8().c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return head;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0)
    {
        ::close(fd);
        return head;
    }
    head.size = static_cast<std::uint64_t>(info.st_size);
    head.bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(head.size, most)));
    std::size_t got = 0;
    while (got < head.bytes.size())
    {
        const ssize_t part = ::read(fd, head.bytes.data() + got, head.bytes.size() - got);
        if (part < 0 && errno == EINTR)
            continue;
        if (part <= 0)
            break;
        got += static_cast<std::size_t>(part);
    }
    ::close(fd);
    // A file that shrank meanwhile gives what it held; one that failed to read gives nothing.
    head.read = got > 0;
    head.bytes.resize(got);
    return head;
}

CFileHeadReader::CFileHeadReader(ReadFunction read, std::chrono::milliseconds stuckAfter)
    : m_stuckAfter(stuckAfter),
      m_state(std::make_shared<State>(std::move(read), this, kLoneReadStuckTimes * stuckAfter))
{
}

CFileHeadReader::~CFileHeadReader()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->waiting.reset();
        m_state->receiver = nullptr;
    }
    // Qt drops what was posted to the receiver and not yet delivered.
    m_receiver.reset();
}

void CFileHeadReader::Cancel()
{
    m_settled = ++m_request;
    m_answer = nullptr;
    std::lock_guard lock(m_state->mutex);
    m_state->waiting.reset();
}

bool CFileHeadReader::IsReading() const
{
    return m_settled != m_request;
}

void CFileHeadReader::Read(const CString& path, std::size_t most, Answer answer)
{
    const std::uint64_t request = ++m_request;
    m_answer = std::move(answer);
    if (Receiver() == nullptr)
    {
        m_settled = request;
        m_answer = nullptr;
        return;
    }
    {
        std::string clean = CleanPath(path);
        std::optional<dev_t> device = MountDevice(clean);
        std::lock_guard lock(m_state->mutex);
        m_state->waiting = State::Request{request, path, std::move(clean), most, device};
    }
    StartThread();
}

void CFileHeadReader::StartThread()
{
    std::lock_guard lock(m_state->mutex);
    if (!m_state->waiting || m_state->receiver == nullptr)
        return;
    if (m_state->working)
    {
        const Clock::duration reading = Clock::now() - m_state->readSince;
        if (reading < m_stuckAfter)
        {
            LookAgainIn(m_stuckAfter - reading);
            return;
        }
    }
    const std::optional<std::size_t> place =
        TakeThreadPlace(m_state->waiting->clean, m_state->waiting->device, m_state->patience);
    if (!place)
    {
        // A thread that ends its read, this reader's or another's, makes room, or leaves the
        // file or the device.
        LookAgainIn(m_stuckAfter);
        return;
    }
    try
    {
        std::thread(&CFileHeadReader::Work, m_state, m_state->thread + 1, *place).detach();
        // The thread waits for the mutex held here before it looks at its number.
        ++m_state->thread;
        m_state->working = true;
        // Until the thread takes the request: a request made meanwhile waits for it.
        m_state->readSince = Clock::now();
        return;
    }
    catch (const std::system_error&)
    {
        LeaveThreadPlace(*place);
    }
    // No thread to be had: the request waits for the present one, or for a thread to be had
    // later should another thread read a file of its device by then; without one no answer
    // comes.
    if (m_state->working)
    {
        LookAgainIn(m_stuckAfter);
        return;
    }
    m_state->waiting.reset();
    m_settled = m_request;
    m_answer = nullptr;
}

void CFileHeadReader::LookAgainIn(Clock::duration wait)
{
    if (m_looking)
        return;
    m_looking = true;
    // Goes with the receiver, which goes before the reader.
    QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(wait), m_receiver.get(), [this] {
        m_looking = false;
        StartThread();
    });
}

QObject* CFileHeadReader::Receiver()
{
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->receiver != nullptr)
            return m_state->receiver;
    }
    QCoreApplication* const application = QCoreApplication::instance();
    if (application == nullptr)
        return nullptr;
    // A look due went with the receiver before.
    m_looking = false;
    m_receiver = std::make_unique<QObject>();
    // The application's end takes the event dispatcher that a post wakes: from then on the
    // thread posts nothing. Taking the mutex here waits for a post under way.
    QObject::connect(application, &QObject::destroyed, m_receiver.get(), [state = m_state] {
        std::lock_guard lock(state->mutex);
        state->receiver = nullptr;
    });
    std::lock_guard lock(m_state->mutex);
    m_state->receiver = m_receiver.get();
    return m_state->receiver;
}

void CFileHeadReader::Work(std::shared_ptr<State> state, std::uint64_t thread, std::size_t place)
{
    std::unique_lock lock(state->mutex);
    // A request of a file or a device that may not be read now is left waiting for the reader
    // to look at again, so that a stuck file or mount never holds this thread as well.
    while (state->receiver != nullptr && state->thread == thread && state->waiting &&
           NoteFileRead(place, state->waiting->clean, state->waiting->device, state->patience))
    {
        State::Request request = *std::exchange(state->waiting, std::nullopt);
        state->readSince = Clock::now();
        lock.unlock();
        const CWalk walk = WalkToFile(request.path, request.device, place, state->patience);
        if (walk.refused)
        {
            lock.lock();
            // It waits for the device its links lead to, unless a newer request came.
            if (state->thread == thread && !state->waiting)
            {
                request.device = walk.refused;
                state->waiting = std::move(request);
            }
            break;
        }
        NoteReadStarts(place, walk.found);
        const std::shared_ptr<const CFileHead> head = ReadHead(state->read, request.path, request.most);
        NoteReadEnds(place);
        lock.lock();
        // Posted under the mutex while the receiver lives: the reader clears it under the
        // same mutex before deleting it. The answer of a thread left to its read is older
        // than the request read after it, and so dropped.
        if (state->receiver != nullptr)
            QMetaObject::invokeMethod(
                state->receiver,
                [reader = state->reader, id = request.id, head] { reader->Deliver(id, *head); },
                Qt::QueuedConnection);
    }
    // Under the mutex, so that a reader that finds no thread working finds its place free.
    LeaveThreadPlace(place);
    if (state->thread != thread)
        return;
    state->working = false;
    // A request left waiting has the reader look again, when its device may be read.
    if (state->waiting && state->receiver != nullptr)
        QMetaObject::invokeMethod(state->receiver, [reader = state->reader] { reader->StartThread(); },
                                  Qt::QueuedConnection);
}

void CFileHeadReader::Deliver(std::uint64_t request, const CFileHead& head)
{
    if (request != m_request)
        return;
    m_settled = request;
    // The answer may ask again, which sets the next answer.
    const Answer answer = std::exchange(m_answer, nullptr);
    if (answer)
        answer(head);
}
