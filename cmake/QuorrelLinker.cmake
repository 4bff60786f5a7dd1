# Links with mold when it is installed: it links a test program in a quarter of the time GNU ld
# takes, which adds up over the programs of three CI builds.
find_program(QUORREL_MOLD mold)
if(QUORREL_MOLD)
  add_link_options(-fuse-ld=mold)
endif()
