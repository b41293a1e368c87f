#pragma once

#include "online/HttpsFetcher.h"

/** While one lives, every HTTPS request the process makes from then on trusts
    this certificate-authority file (the local test server's) instead of the
    system's authorities. The product never makes one. Made and deleted on the
    test's thread, around the objects whose requests it concerns. */
struct HttpsFetcherTestSeam
{
    explicit HttpsFetcherTestSeam (const juce::File& certificateAuthority)
    {
        HttpsFetcher::setTrustedAuthority (certificateAuthority);
    }

    ~HttpsFetcherTestSeam()
    {
        HttpsFetcher::setTrustedAuthority ({});
    }

    HttpsFetcherTestSeam (const HttpsFetcherTestSeam&) = delete;
    HttpsFetcherTestSeam& operator= (const HttpsFetcherTestSeam&) = delete;
};
