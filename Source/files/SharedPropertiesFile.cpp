#include "files/SharedPropertiesFile.h"
#include "files/BoundedXmlReader.h"
#include "files/FileLock.h"
#include "files/FileSafety.h"
#include "files/PendingChangeFiles.h"
#include "files/SafeFileWriter.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
const juce::Identifier rootTag ("PROPERTIES"), pendingTag ("PENDING"), valueTag ("VALUE"), removedTag ("REMOVED"),
    nameAttribute ("name"), valueAttribute ("val");

/** Text followed by an element inside one parent. The properties file never holds such
    mixed content, and JUCE's single-line writer would write it out through a null line break. */
bool hasMixedContent (const juce::XmlElement& root)
{
    std::vector<const juce::XmlElement*> pending { &root };

    while (! pending.empty())
    {
        const auto* element = pending.back();
        pending.pop_back();
        bool sawText = false;

        for (auto* child : element->getChildIterator())
        {
            if (child->isTextElement())
                sawText = true;
            else if (sawText)
                return true;
            else
                pending.push_back (child);
        }
    }

    return false;
}

/** Each key's place in the values, keys in lower case: a look-up without a walk of the list. */
std::unordered_map<juce::String, int> indexOfKeys (const juce::StringPairArray& values)
{
    std::unordered_map<juce::String, int> index;
    index.reserve ((size_t) values.size());

    for (int i = 0; i < values.size(); ++i)
        index.emplace (values.getAllKeys()[i].toLowerCase(), i);

    return index;
}

/** The value of key in values (whose index is given), or none. */
const juce::String* findValue (const juce::StringPairArray& values, const std::unordered_map<juce::String, int>& index,
                               const juce::String& key)
{
    const auto found = index.find (key.toLowerCase());
    return found != index.end() ? &values.getAllValues().getReference (found->second) : nullptr;
}

bool sameValues (const juce::StringPairArray& a, const juce::StringPairArray& b)
{
    if (a.size() != b.size())
        return false;

    const auto index = indexOfKeys (b);

    for (int i = 0; i < a.size(); ++i)
    {
        const auto* other = findValue (b, index, a.getAllKeys()[i]);

        if (other == nullptr || *other != a.getAllValues()[i])
            return false;
    }

    return true;
}

/** The pairs as values, a later key replacing an earlier one that differs only in case. */
juce::StringPairArray valuesOfPairs (const std::vector<std::pair<juce::String, juce::String>>& pairs)
{
    std::map<juce::String, juce::String> unique;
    std::unordered_map<juce::String, juce::String> firstSpelling;

    for (const auto& [key, value] : pairs)
        unique[firstSpelling.emplace (key.toLowerCase(), key).first->second] = value;

    juce::StringPairArray values (true);
    values.addMap (unique);
    return values;
}

/** A stored element as the reader gives it back, as JUCE reads it: its single-line text. */
juce::String textOfElement (const juce::XmlElement& e)
{
    return e.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

void addValue (juce::XmlElement& parent, const juce::String& key, const juce::String& value)
{
    auto* e = parent.createNewChildElement (valueTag);
    e->setAttribute (nameAttribute, key);

    // A value that is XML is stored as such, as JUCE does, when it reads back as the same
    // text; anything else that looks like XML (text around an element, mixed content) is text.
    auto child = BoundedXmlReader::parse (value);

    if (child != nullptr && ! hasMixedContent (*child) && textOfElement (*child) == value)
        e->addChildElement (child.release());
    else
        e->setAttribute (valueAttribute, value);
}

/** The document of a properties file (root "PROPERTIES") or of a pending file (root "PENDING",
    with the removed keys too), as the reader accepts it, or none. */
std::unique_ptr<juce::XmlElement> parseDocument (const void* data, size_t numBytes, const juce::Identifier& root,
                                                 SharedPropertiesFile::Changes& content)
{
    content = {};
    auto document = BoundedXmlReader::parse (data, numBytes);

    if (document == nullptr || ! document->hasTagName (root.toString()) || hasMixedContent (*document)
        || document->getNumChildElements() > (root == pendingTag ? 2 : 1) * SharedPropertiesFile::maxValues)
        return {};

    std::vector<std::pair<juce::String, juce::String>> set;

    for (auto* e : document->getChildIterator())
    {
        const auto name = e->getStringAttribute (nameAttribute);

        if (name.isEmpty())
            continue;

        if (e->hasTagName (valueTag.toString()))
            set.emplace_back (name, e->getFirstChildElement() != nullptr ? textOfElement (*e->getFirstChildElement()) : e->getStringAttribute (valueAttribute));
        else if (root == pendingTag && e->hasTagName (removedTag.toString()))
            content.removed.add (name);
    }

    content.set = valuesOfPairs (set);
    return document;
}

juce::MemoryBlock documentText (const juce::XmlElement& document)
{
    // As SafeFileWriter::writeXml writes it.
    juce::MemoryOutputStream text;
    document.writeTo (text, {});
    return text.getMemoryBlock();
}

/** The pending file's text, or false when the reader would not give these changes back. */
bool pendingText (const SharedPropertiesFile::Changes& changes, juce::MemoryBlock& text)
{
    if (changes.set.size() > SharedPropertiesFile::maxValues || changes.removed.size() > SharedPropertiesFile::maxValues)
        return false;

    juce::XmlElement document (pendingTag);

    for (int i = 0; i < changes.set.size(); ++i)
        addValue (document, changes.set.getAllKeys()[i], changes.set.getAllValues()[i]);

    for (const auto& key : changes.removed)
        document.createNewChildElement (removedTag)->setAttribute (nameAttribute, key);

    text = documentText (document);
    SharedPropertiesFile::Changes back;
    return text.getSize() <= BoundedXmlReader::maxDocumentBytes
        && parseDocument (text.getData(), text.getSize(), pendingTag, back) != nullptr && sameValues (back.set, changes.set)
        && back.removed.size() == changes.removed.size()
        && std::all_of (changes.removed.begin(), changes.removed.end(), [&] (const auto& key) { return back.removed.contains (key, true); });
}

/** Takes the folder's lock, which every writer holds, then the lock file's, for older versions
    that lock only it, when it can be opened: the lock file alone would not keep out a process
    that can open only the folder. */
FileLock::State takeLocks (FileLock& folderLock, FileLock& fileLock, int timeoutMs, const std::function<bool()>& shouldStop)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + juce::jmax (0, timeoutMs);
    const auto folderState = folderLock.tryLockFor (timeoutMs, shouldStop);

    if (folderState != FileLock::State::locked)
        return folderState;   // nothing is written: busy, or no lock that every writer takes

    const auto left = (int) juce::jmax (0.0, end - juce::Time::getMillisecondCounterHiRes());
    const auto fileState = fileLock.tryLockFor (left, shouldStop);

    // What is in the lock file's way is passed by; a call that failed is tried again later.
    if (fileState == FileLock::State::unavailable && fileLock.wasRefused())
        return FileLock::State::locked;

    return fileState;
}

/** Applies the pending files, oldest first, and then the changes to the values. A pending file
    that would take the result past what the reader takes (with the changes, which come
    last) is set aside and leaves taken; with checkText the whole text is checked after
    each, not only the number of values. Returns the pending files merged. */
std::vector<juce::File> mergeInto (SharedPropertiesFile::Values& values, std::vector<PendingChangeFiles::Pending>& taken,
                                   const SharedPropertiesFile::Changes& changes, PendingChangeFiles& pending, bool checkText)
{
    std::vector<juce::File> merged;

    for (auto earlier = taken.begin(); earlier != taken.end();)
    {
        auto withEarlier = values;
        SharedPropertiesFile::apply (earlier->changes, withEarlier);
        auto result = withEarlier;
        SharedPropertiesFile::apply (changes, result);
        juce::MemoryBlock text;

        if (result.size() > SharedPropertiesFile::maxValues || (checkText && ! SharedPropertiesFile::toText (result, text)))
        {
            pending.setAside (earlier->file);
            earlier = taken.erase (earlier);
            continue;
        }

        values = withEarlier;
        merged.push_back (earlier->file);
        ++earlier;
    }

    SharedPropertiesFile::apply (changes, values);
    return merged;
}
}

bool SharedPropertiesFile::Version::operator== (const Version& other) const noexcept
{
    return known && other.known && exists == other.exists && device == other.device && inode == other.inode
        && size == other.size && modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds;
}

SharedPropertiesFile::SharedPropertiesFile (const juce::File& f)
    : file (f), lockFile (f.getSiblingFile (f.getFileName() + ".lock")), pending (std::make_unique<PendingChangeFiles> (f))
{
}

SharedPropertiesFile::~SharedPropertiesFile() = default;

SharedPropertiesFile::Values SharedPropertiesFile::readNow()
{
    Values values;
    Version version;

    if (read (values, version) != Outcome::read)
        values.clear();

    // An unreadable copy is not read again until it changes; one not read is read next time.
    lastSeen = version;
    return values;
}

bool SharedPropertiesFile::readIfChanged (Values& values)
{
    if (versionOf (file) == lastSeen)
        return false;

    Version version;
    const auto outcome = read (values, version);

    if (outcome == Outcome::failed || outcome == Outcome::changing)
    {
        values.clear();
        return false;
    }

    lastSeen = version;
    return outcome == Outcome::read;
}

bool SharedPropertiesFile::hasWaitingChanges()
{
    return pending->areWaiting();
}

SharedPropertiesFile::Result SharedPropertiesFile::writeChanges (const Changes& changes, int lockTimeoutMs, WhenBusy whenBusy,
                                                                 Values& result, const std::function<bool()>& shouldStop)
{
    if (! file.getParentDirectory().createDirectory())
        return Result::failed;

    FileLock folderLock (file.getParentDirectory(), FileLock::Target::folder), fileLock (lockFile);
    const auto state = takeLocks (folderLock, fileLock, lockTimeoutMs, shouldStop);

    if (state == FileLock::State::locked)
        return writeLocked (changes, result);

    if (whenBusy == WhenBusy::keepAside)
        return changes.isEmpty() || pending->keep (changes) ? Result::keptAside : Result::failed;

    return state == FileLock::State::busy ? Result::busy : Result::failed;
}

SharedPropertiesFile::Result SharedPropertiesFile::writeLocked (const Changes& changes, Values& result)
{
    Values values;
    Version version;
    const auto outcome = read (values, version);

    if (outcome == Outcome::failed || outcome == Outcome::changing)
        return Result::failed;

    // What processes that could not wait for the lock left, oldest first, then this one's.
    // What can never be merged is set aside first, whether anything is written or not; older
    // changes that cannot be looked for now would later come over this process's newer ones.
    std::vector<PendingChangeFiles::Pending> taken;

    if (! pending->take (taken))
        return Result::failed;

    const auto current = values;
    auto own = current;
    apply (changes, own);

    if (own.size() > maxValues)
        return Result::failed;   // this process's changes alone pass the reader's limit

    auto merged = mergeInto (values, taken, changes, *pending, false);
    juce::MemoryBlock text;

    if (! merged.empty() && ! toText (values, text) && toText (own, text))
    {
        // Too large as text only with the pending files: merged again, each one checked.
        values = current;
        merged = mergeInto (values, taken, changes, *pending, true);
    }

    if (changes.isEmpty() && merged.empty())
    {
        // Nothing to write: the file as it is.
        lastSeen = version;
        result = values;
        return Result::written;
    }

    if (! replaceWith (values, outcome))
        return Result::failed;

    // A pending file left in place would be merged again later, over newer values.
    pending->remove (merged);

    // Still under the lock: no other writer can have replaced it since.
    lastSeen = versionOf (file);
    result = values;
    return Result::written;
}

bool SharedPropertiesFile::replaceWith (const Values& values, Outcome current)
{
    juce::MemoryBlock text;

    if (! toText (values, text))
        return false;

    // A settings file kept elsewhere through a link is written where the link points.
    const auto target = file.isSymbolicLink() ? file.getLinkedTarget() : file;
    juce::File unreadableCopy;

    if (current == Outcome::unreadable && ! keepUnreadableCopy (target, unreadableCopy))
        return false;

    if (SafeFileWriter::write (target, text, SafeFileWriter::Mode::replace))
        return true;

    // The unreadable file is still in its place: the copy is not needed.
    if (unreadableCopy != juce::File())
        unreadableCopy.deleteFile();

    return false;
}

SharedPropertiesFile::Changes SharedPropertiesFile::changesBetween (const Values& before, const Values& after)
{
    Changes changes;
    const auto beforeIndex = indexOfKeys (before), afterIndex = indexOfKeys (after);
    std::vector<std::pair<juce::String, juce::String>> set;

    for (int i = 0; i < after.size(); ++i)
    {
        const auto* old = findValue (before, beforeIndex, after.getAllKeys()[i]);

        if (old == nullptr || *old != after.getAllValues()[i])
            set.emplace_back (after.getAllKeys()[i], after.getAllValues()[i]);
    }

    for (const auto& key : before.getAllKeys())
        if (findValue (after, afterIndex, key) == nullptr)
            changes.removed.add (key);

    changes.set = valuesOfPairs (set);
    return changes;
}

void SharedPropertiesFile::apply (const Changes& changes, Values& values)
{
    std::map<juce::String, juce::String> set;

    for (int i = 0; i < changes.set.size(); ++i)
        set.emplace (changes.set.getAllKeys()[i], changes.set.getAllValues()[i]);

    values.addMap (set);

    for (const auto& key : changes.removed)
        values.remove (juce::StringRef (key));
}

bool SharedPropertiesFile::same (const Values& a, const Values& b)
{
    return sameValues (a, b);
}

bool SharedPropertiesFile::toText (const Values& values, juce::MemoryBlock& text)
{
    if (values.size() > maxValues)
        return false;

    juce::XmlElement document (rootTag);

    for (int i = 0; i < values.size(); ++i)
        addValue (document, values.getAllKeys()[i], values.getAllValues()[i]);

    text = documentText (document);
    Changes back;
    return text.getSize() <= BoundedXmlReader::maxDocumentBytes
        && parseDocument (text.getData(), text.getSize(), rootTag, back) != nullptr && sameValues (back.set, values);
}

bool SharedPropertiesFile::toPendingText (const Changes& changes, juce::MemoryBlock& text)
{
    return pendingText (changes, text);
}

bool SharedPropertiesFile::fromPendingText (const void* data, size_t numBytes, Changes& changes)
{
    return parseDocument (data, numBytes, pendingTag, changes) != nullptr;
}

SharedPropertiesFile::Version SharedPropertiesFile::versionOf (const juce::File& f)
{
    Version version;
    struct stat info;

    if (::stat (f.getFullPathName().toRawUTF8(), &info) != 0)
    {
        version.known = errno == ENOENT;
        return version;
    }

    version.known = true;
    version.exists = true;
    version.device = (juce::uint64) info.st_dev;
    version.inode = (juce::uint64) info.st_ino;
    version.size = (juce::int64) info.st_size;
    version.modifiedSeconds = (juce::int64) info.st_mtim.tv_sec;
    version.modifiedNanoseconds = (juce::int64) info.st_mtim.tv_nsec;
    return version;
}

SharedPropertiesFile::Outcome SharedPropertiesFile::read (Values& values, Version& version) const
{
    version = {};

    // A copy that another process puts in place while this one reads is read again.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        values.clear();
        const auto before = versionOf (file);

        if (! before.known)
            return Outcome::failed;

        if (! before.exists)
        {
            version = before;
            return Outcome::read;
        }

        juce::MemoryBlock bytes;
        int error = 0;
        const auto reading = FileSafety::readRegularFileReporting (file, bytes, BoundedXmlReader::maxDocumentBytes, error);

        if (versionOf (file) != before || reading == FileSafety::Reading::missing)
            continue;

        if (reading != FileSafety::Reading::read && reading != FileSafety::Reading::tooLarge)
            return Outcome::failed;   // nothing learnt of the content: a folder in its place, a failed call

        version = before;
        Changes content;

        // An empty file is harmless and simply gives no values.
        if (reading == FileSafety::Reading::read
            && (bytes.isEmpty() || parseDocument (bytes.getData(), bytes.getSize(), rootTag, content) != nullptr))
        {
            values = content.set;
            return Outcome::read;
        }

        return Outcome::unreadable;
    }

    values.clear();
    return Outcome::changing;
}

bool SharedPropertiesFile::keepUnreadableCopy (const juce::File& target, juce::File& copy) const
{
    // A second name for the same bytes: the file itself stays in place until its
    // replacement is written.
    copy = unreadableName();

    if (::link (target.getFullPathName().toRawUTF8(), copy.getFullPathName().toRawUTF8()) == 0)
        return true;

    juce::MemoryBlock bytes;

    if (FileSafety::readRegularFile (target, bytes, BoundedXmlReader::maxDocumentBytes)
        && SafeFileWriter::write (copy, bytes, SafeFileWriter::Mode::createNew))
        return true;

    copy = juce::File();
    return false;
}

juce::File SharedPropertiesFile::unreadableName() const
{
    return file.getSiblingFile (file.getFileName() + ".unreadable").getNonexistentSibling (false);
}
