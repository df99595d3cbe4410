# How many jobs the builds run in parallel, the one setting every build
# script reads: CRADLE_JOBS, or one per core. Sourced, it sets cradle_jobs.
cradle_jobs=${CRADLE_JOBS:-$(nproc 2>/dev/null || echo 2)}
