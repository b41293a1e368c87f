#include "processor/GlobalSettings.h"
#include "files/BoundedXmlReader.h"
#include "files/DataFolders.h"
#include "files/FileSafety.h"
#include "files/SafeFileWriter.h"
#include "ProductIdentity.h"

#include <cstring>

namespace
{
/** The settings file as the properties file reads it: only a document that passed the
        bounded reader, rewritten in JUCE's own layout when it differs from it, is left for JUCE
        to parse. A file that does not pass is moved aside (kept, never deleted) and the
        settings start empty, as they do for a file that is not XML. */
/** Text followed by an element inside one parent. The properties file never holds such
        mixed content, and JUCE's loader writes it back out through a null line break. */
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

juce::File prepareForReading (const juce::File& file)
{
    if (! file.exists())
        return file;

    juce::MemoryBlock bytes;
    const auto target = file.isSymbolicLink() ? file.getLinkedTarget() : file;
    std::unique_ptr<juce::XmlElement> document;

    if (FileSafety::readRegularFile (target, bytes, BoundedXmlReader::maxDocumentBytes))
    {
        // An empty file is harmless to JUCE and simply gives no values.
        if (bytes.isEmpty())
            return file;

        document = BoundedXmlReader::parse (bytes.getData(), bytes.getSize());
    }

    if (document == nullptr || hasMixedContent (*document))
    {
        file.moveFileTo (file.getSiblingFile (file.getFileName() + ".unreadable").getNonexistentSibling (false));
        return file;
    }

    juce::MemoryOutputStream canonical;
    document->writeTo (canonical, {});

    if (canonical.getDataSize() != bytes.getSize() || std::memcmp (canonical.getData(), bytes.getData(), bytes.getSize()) != 0)
        if (! SafeFileWriter::write (target, canonical.getData(), canonical.getDataSize(), SafeFileWriter::Mode::replace))
            file.moveFileTo (file.getSiblingFile (file.getFileName() + ".unreadable").getNonexistentSibling (false));

    return file;
}

juce::PropertiesFile::Options withoutJuceSaving (juce::PropertiesFile::Options options)
{
    // JUCE's own writer reports success after a short write: the subclass saves instead.
    options.doNotSave = true;
    return options;
}
}

class PluginProcessor::GlobalSettings::NotifyingPropertiesFile : public juce::PropertiesFile
{
public:
    explicit NotifyingPropertiesFile (GlobalSettings& o)
        : juce::PropertiesFile (prepareForReading (getSettingsFile()), withoutJuceSaving (makeSettingsFileOptions())),
          owner (o) {}

    void propertyChanged() override
    {
        juce::PropertiesFile::propertyChanged();
        owner.sendChangeMessage();
    }

    /** Writes the values when something changed; false when that failed (the file is then as it was). */
    bool saveSafelyIfNeeded()
    {
        const juce::ScopedLock sl (getLock());

        if (! needsToBeSaved())
            return true;

        // Stops the pending timer; with saving turned off JUCE writes nothing itself.
        juce::PropertiesFile::save();

        juce::XmlElement document ("PROPERTIES");
        auto& values = getAllProperties();

        for (int i = 0; i < values.size(); ++i)
        {
            auto* e = document.createNewChildElement ("VALUE");
            e->setAttribute ("name", values.getAllKeys()[i]);

            // A value that holds XML is stored as such, as JUCE does.
            if (auto child = BoundedXmlReader::parse (values.getAllValues()[i]))
                e->addChildElement (child.release());
            else
                e->setAttribute ("val", values.getAllValues()[i]);
        }

        auto file = getFile();

        // A settings file kept elsewhere through a link is written where the link points.
        if (file.isSymbolicLink())
            file = file.getLinkedTarget();

        if (! file.getParentDirectory().createDirectory()
            || ! SafeFileWriter::writeXml (file, document, SafeFileWriter::Mode::replace))
            return false;

        setNeedsToBeSaved (false);
        return true;
    }

private:
    void timerCallback() override
    {
        saveSafelyIfNeeded();
    }

    GlobalSettings& owner;
};

// Subclassing rather than listening: a host may build the plug-in off the
// message thread, where JUCE does not allow registering change listeners.
PluginProcessor::GlobalSettings::GlobalSettings()
    : properties (std::make_unique<NotifyingPropertiesFile> (*this))
{
}

PluginProcessor::GlobalSettings::~GlobalSettings()
{
    saveIfNeeded();
}

juce::PropertiesFile::Options PluginProcessor::GlobalSettings::makeSettingsFileOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = ProductIdentity::name;
    options.filenameSuffix = "settings";
    options.folderName = juce::String (ProductIdentity::maker) + juce::File::getSeparatorString() + ProductIdentity::name;
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = true;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 10;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

juce::File PluginProcessor::GlobalSettings::getSettingsFile()
{
    return DataFolders::getUserDataFolder (ProductIdentity::maker, ProductIdentity::name)
        .getChildFile (juce::String (ProductIdentity::name) + ".settings");
}

juce::PropertiesFile& PluginProcessor::GlobalSettings::getProperties() noexcept
{
    return *properties;
}

bool PluginProcessor::GlobalSettings::saveIfNeeded()
{
    // A folder that cannot be written only means the change is not kept; the file stays as it was.
    return properties->saveSafelyIfNeeded();
}
