// The downloader shared by both programs is added here.
