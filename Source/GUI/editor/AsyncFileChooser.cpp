#include "GUI/editor/AsyncFileChooser.h"

AsyncFileChooser::~AsyncFileChooser()
{
    close();
}

void AsyncFileChooser::close()
{
    currentRequest.reset();
    chooser.reset();   // closes the dialog; its callback is never called afterwards
    open = false;
}

void AsyncFileChooser::launch (const Request& request, Answer onChosen)
{
    close();

    lastRequest = request;
    currentRequest = std::make_shared<int> (0);
    open = true;

    std::weak_ptr<int> token (currentRequest);
    Answer answer = [this, token, onChosen = std::move (onChosen)] (const juce::File& file) {
        if (token.expired())
            return;

        open = false;
        currentRequest.reset();

        if (onChosen != nullptr)
            onChosen (file);
    };

    if (launcher != nullptr)
    {
        launcher (request, std::move (answer));
        return;
    }

    chooser = std::make_unique<juce::FileChooser> (request.title, request.initialFileOrDirectory, request.patterns, true);
    chooser->launchAsync (request.flags, [answer] (const juce::FileChooser& fc) { answer (fc.getResult()); });
}
