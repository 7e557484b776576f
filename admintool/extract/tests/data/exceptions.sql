
/*  Exceptions */

CREATE EXCEPTION "E_NO_CUSTOMER" 'Customer ''unknown''';