/* The demonstration users' server accounts work through the application
   role. On a server the login dialog creates the accounts and grants the
   role again; on the embedded engine, which has no accounts to create, these
   grants are what lets each user in under his own name after the login. */

GRANT USERRUO TO TAM_0_1;
GRANT USERRUO TO TAM_0_2;
GRANT USERRUO TO TAM_0_3;
GRANT USERRUO TO TAM_0_4;
GRANT USERRUO TO TAM_0_5;

COMMIT;
