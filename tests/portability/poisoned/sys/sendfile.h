#error <sys/sendfile.h> is a platform's own header: use it in src/host/unix/platform/ only
