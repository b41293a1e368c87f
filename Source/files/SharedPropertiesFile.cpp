#include "files/SharedPropertiesFile.h"
#include "files/BoundedXmlReader.h"
#include "files/FileLock.h"
#include "files/FileSafety.h"
#include "files/SafeFileWriter.h"

#include <sys/stat.h>
#include <vector>

namespace
{
const juce::Identifier rootTag ("PROPERTIES"), valueTag ("VALUE"), nameAttribute ("name"), valueAttribute ("val");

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

bool sameValue (const juce::StringPairArray& a, const juce::StringPairArray& b, const juce::String& key)
{
    return a.containsKey (key) == b.containsKey (key) && a[key] == b[key];
}
}

bool SharedPropertiesFile::Version::operator== (const Version& other) const noexcept
{
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size
        && modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds;
}

SharedPropertiesFile::SharedPropertiesFile (const juce::File& f)
    : file (f), lockFile (f.getSiblingFile (f.getFileName() + ".lock"))
{
}

SharedPropertiesFile::Values SharedPropertiesFile::readNow (int lockTimeoutMs)
{
    Values values;
    Version version;

    if (read (values, version) == Outcome::unreadable)
    {
        // Moved aside only while no other process can be writing a good copy in its place.
        FileLock lock (lockFile);

        if (lock.tryLockFor (lockTimeoutMs) != FileLock::State::busy && read (values, version) == Outcome::unreadable)
        {
            moveAside();
            version = versionOf (file);
        }

        values.clear();
    }

    lastSeen = version;
    return values;
}

bool SharedPropertiesFile::readIfChanged (Values& values)
{
    if (versionOf (file) == lastSeen)
        return false;

    Version version;
    const auto outcome = read (values, version);

    if (outcome == Outcome::changing)
        return false;

    lastSeen = version;
    return outcome == Outcome::read;
}

SharedPropertiesFile::Result SharedPropertiesFile::writeChanges (const Changes& changes, int lockTimeoutMs, WhenBusy whenBusy,
                                                                 Values& result, const std::function<bool()>& shouldStop)
{
    FileLock lock (lockFile);

    if (lock.tryLockFor (lockTimeoutMs, shouldStop) == FileLock::State::busy && whenBusy == WhenBusy::retryLater)
        return Result::busy;

    Values merged;
    Version version;
    const auto outcome = read (merged, version);

    if (outcome == Outcome::changing)
        return Result::failed;

    if (outcome == Outcome::unreadable)
    {
        moveAside();
        merged.clear();
    }

    apply (changes, merged);
    // A settings file kept elsewhere through a link is written where the link points.
    const auto target = file.isSymbolicLink() ? file.getLinkedTarget() : file;
    const auto document = toDocument (merged);

    if (! target.getParentDirectory().createDirectory() || ! SafeFileWriter::writeXml (target, *document, SafeFileWriter::Mode::replace))
        return Result::failed;

    // Still under the lock: no other writer can have replaced it since.
    lastSeen = versionOf (file);
    result = merged;
    return Result::written;
}

SharedPropertiesFile::Changes SharedPropertiesFile::changesBetween (const Values& before, const Values& after)
{
    Changes changes;

    for (const auto& key : after.getAllKeys())
        if (! sameValue (before, after, key))
            changes.set.set (key, after[key]);

    for (const auto& key : before.getAllKeys())
        if (! after.containsKey (key))
            changes.removed.add (key);

    return changes;
}

void SharedPropertiesFile::apply (const Changes& changes, Values& values)
{
    for (int i = 0; i < changes.set.size(); ++i)
        values.set (changes.set.getAllKeys()[i], changes.set.getAllValues()[i]);

    for (const auto& key : changes.removed)
        values.remove (juce::StringRef (key));
}

SharedPropertiesFile::Version SharedPropertiesFile::versionOf (const juce::File& f)
{
    Version version;
    struct stat info;

    if (::stat (f.getFullPathName().toRawUTF8(), &info) != 0)
        return version;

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
    // A copy that another process puts in place while this one reads is read again.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        values.clear();
        const auto before = versionOf (file);

        if (! before.exists)
        {
            version = before;
            return Outcome::read;
        }

        juce::MemoryBlock bytes;
        const auto readOk = FileSafety::readRegularFile (file, bytes, BoundedXmlReader::maxDocumentBytes);

        if (versionOf (file) != before)
            continue;

        version = before;

        if (! readOk)
            return Outcome::unreadable;

        // An empty file is harmless and simply gives no values.
        if (bytes.isEmpty() || parse (bytes.getData(), bytes.getSize(), values))
            return Outcome::read;

        values.clear();
        return Outcome::unreadable;
    }

    values.clear();
    return Outcome::changing;
}

bool SharedPropertiesFile::parse (const void* data, size_t numBytes, Values& values)
{
    const auto document = BoundedXmlReader::parse (data, numBytes);

    if (document == nullptr || ! document->hasTagName (rootTag.toString()) || hasMixedContent (*document)
        || document->getNumChildElements() > maxValues)
        return false;

    for (auto* e : document->getChildWithTagNameIterator (valueTag.toString()))
    {
        const auto name = e->getStringAttribute (nameAttribute);

        // As JUCE reads it: a stored element becomes its single-line text.
        if (name.isNotEmpty())
            values.set (name, e->getFirstChildElement() != nullptr ? e->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) : e->getStringAttribute (valueAttribute));
    }

    return true;
}

std::unique_ptr<juce::XmlElement> SharedPropertiesFile::toDocument (const Values& values)
{
    auto document = std::make_unique<juce::XmlElement> (rootTag);

    for (int i = 0; i < values.size(); ++i)
    {
        auto* e = document->createNewChildElement (valueTag);
        e->setAttribute (nameAttribute, values.getAllKeys()[i]);

        // A value that holds XML is stored as such, as JUCE does.
        if (auto child = BoundedXmlReader::parse (values.getAllValues()[i]))
            e->addChildElement (child.release());
        else
            e->setAttribute (valueAttribute, values.getAllValues()[i]);
    }

    return document;
}

void SharedPropertiesFile::moveAside() const
{
    file.moveFileTo (file.getSiblingFile (file.getFileName() + ".unreadable").getNonexistentSibling (false));
}
